#include <string>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "output/u_tTraOutFile.h"
#include "platform/IoError.h"

namespace drovelin::fuzz {

namespace {

constexpr platform::TDateTime kWritingMoment = 44327.6043402778;  // 2021-05-11 2:30:15 PM

}  // namespace

void fuzzTextOutput(FuzzInput input) {
  const std::string path = FuzzInputFile::write("out_packed.xml", input).string();
  tTraOutFile loaded;
  try {
    loaded.LoadFromFile(path);
  } catch (const platform::IoError&) {
    return;  // a damaged file, refused as a whole
  }
  // What was loaded must be writable, and what is written must load again.
  const std::string copy = FuzzInputFile::beside("copy_packed.xml").string();
  loaded.SaveToFile(copy);
  tTraOutFile reloaded;
  try {
    reloaded.LoadFromFile(copy);
  } catch (const platform::IoError& error) {
    throw FuzzFinding(std::string("a written text output does not load again: ") + error.what());
  }
  requireThat(reloaded.fII == loaded.fII && reloaded.fJJ == loaded.fJJ &&
                  reloaded.fOutList.size() == loaded.fOutList.size(),
              "a written text output loads with another grid or other fields");
}

}  // namespace drovelin::fuzz
