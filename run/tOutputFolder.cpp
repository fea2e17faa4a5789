#include "run/tOutputFolder.h"

#include <algorithm>
#include <set>

#include "run/tRunFileNames.h"
#include "run/tRunSettings.h"

namespace drovelin {

std::filesystem::path tOutputFolder::besideModel(const std::string& aModelFile) {
  const std::filesystem::path modelFolder =
      std::filesystem::absolute(aModelFile).lexically_normal().parent_path();
  const std::filesystem::path parent = modelFolder.parent_path();
  if (parent == parent.root_path()) return modelFolder / kName;
  return parent / kName;
}

std::filesystem::path tOutputFolder::of(const tRunSettings& aSettings) {
  if (aSettings.outputFolder) {
    return std::filesystem::absolute(*aSettings.outputFolder).lexically_normal();
  }
  return besideModel(aSettings.modelFile);
}

std::vector<std::string> tOutputFolder::filesReplaced(const std::filesystem::path& aFolder,
                                                      const TZDXFile& aHeader,
                                                      const tRunSettings& aSettings) {
  std::set<std::string> present;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder, error)) {
    present.insert(entry.path().filename().string());
  }
  std::vector<std::string> replaced;
  if (present.empty()) return replaced;
  // The run may write many more files than the folder holds: the look ends once each file
  // there has been matched.
  tRunFileNames::forEachName(aHeader, aSettings.outputInterval, aSettings.duration,
                             [&](const std::string& aName) {
                               if (present.erase(aName) > 0) replaced.push_back(aName);
                               return !present.empty();
                             });
  std::sort(replaced.begin(), replaced.end());
  return replaced;
}

}  // namespace drovelin
