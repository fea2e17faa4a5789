/*
 * Collects the stored failing inputs from one subfolder per fuzz target, under a folder fixed when
 * the program is built.
 */
#include "fuzz/RegressionCorpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace drovelin::fuzz {

namespace fs = std::filesystem;

fs::path regressionFolder() {
  return DROVELIN_FUZZ_REGRESSION_FOLDER;
}

std::vector<CorpusInput> regressionInputs() {
  std::vector<CorpusInput> inputs;
  for (const FuzzTarget& target : fuzzTargets()) {
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code overload, a target without a folder yields an empty loop instead of
    // throwing, so it adds no input.
    for (const auto& entry : fs::directory_iterator(regressionFolder() / target.name, error)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting the paths gives the name order that regressionInputs
    // promises.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream stream(file, std::ios::binary);
      inputs.push_back({std::string(target.name),
                        file.filename().string(),
                        {std::istreambuf_iterator<char>(stream), {}}});
    }
  }
  return inputs;
}

}  // namespace drovelin::fuzz
