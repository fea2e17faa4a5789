#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "platform/IoError.h"
#include "project/u_tTRAFile.h"

namespace drovelin::fuzz {

void fuzzProjectFile(FuzzInput input) {
  const std::string path = FuzzInputFile::write("input.tra", input).string();
  tTRAFile loaded;
  try {
    loaded.LoadFromFile(path);
  } catch (const platform::IoError&) {
    return;  // a file that cannot be loaded
  }
  const std::string copy = FuzzInputFile::beside("copy.tra").string();
  try {
    loaded.SaveToFile(copy);
  } catch (const std::invalid_argument&) {
    return;  // a model data path the file cannot hold, refused before writing
  } catch (const std::out_of_range&) {
    // a particle count beyond what a file holds, read as written and refused before writing
    requireThat(loaded.partCountProblem(copy).has_value(),
                "a count the file holds is refused on saving");
    return;
  }
  // A project that was saved opens as the same project.
  tTRAFile reloaded;
  reloaded.LoadFromFile(copy);
  requireThat(reloaded.ZDXFile() == loaded.ZDXFile(),
              fmt::format("the model data path \"{}\" reads back as \"{}\"", loaded.ZDXFile(),
                          reloaded.ZDXFile()));
  requireThat(reloaded.PartCount() == loaded.PartCount() &&
                  reloaded.OutputInterval() == loaded.OutputInterval() &&
                  reloaded.Duration() == loaded.Duration(),
              "the particle count, output interval or duration reads back changed");
}

}  // namespace drovelin::fuzz
