#include "run/tOutputFolder.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "run/tOutputFolderLock.h"
#include "run/tRunFileNames.h"
#include "run/tRunSettings.h"

namespace drovelin {

namespace {

// The beginnings and ends of the names tRunFileNames and the text output take, whatever the
// project and the time stamps.
struct tOutputNamePattern {
  std::string_view prefix;
  std::string_view suffix;
};
constexpr std::array<tOutputNamePattern, 5> kOutputNamePatterns = {{{"ParticleList_", ".csv"},
                                                                    {"", "_packed.xml"},
                                                                    {"VirtPart_", ".ZDX"},
                                                                    {"VirtPart_", ".ZDT"},
                                                                    {"VirtPart_", ".nc"}}};

bool isRunOutputName(std::string_view aName) {
  if (aName == kRunLogFileName) return true;
  return std::any_of(kOutputNamePatterns.begin(), kOutputNamePatterns.end(),
                     [aName](const tOutputNamePattern& aPattern) {
                       return aName.size() > aPattern.prefix.size() + aPattern.suffix.size() &&
                              aName.starts_with(aPattern.prefix) &&
                              aName.ends_with(aPattern.suffix);
                     });
}

bool isSameFile(const std::filesystem::path& aFile, const std::string& aOther) {
  std::error_code error;
  return !aOther.empty() && std::filesystem::equivalent(aFile, aOther, error);
}

}  // namespace

std::filesystem::path tOutputFolder::besideModel(const std::string& aModelFile) {
  const std::filesystem::path modelFolder =
      std::filesystem::absolute(aModelFile).lexically_normal().parent_path();
  const std::filesystem::path parent = modelFolder.parent_path();
  if (parent == parent.root_path()) return modelFolder / kName;
  return parent / kName;
}

std::filesystem::path tOutputFolder::canonical(const std::filesystem::path& aFolder) {
  const std::filesystem::path absolute = std::filesystem::absolute(aFolder);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(absolute, error);
  // A part that cannot be looked at (no permission) is taken as written.
  if (error) folder = absolute.lexically_normal();
  return folder.has_filename() ? folder : folder.parent_path();
}

std::filesystem::path tOutputFolder::of(const tRunSettings& aSettings) {
  if (aSettings.outputFolder) return canonical(*aSettings.outputFolder);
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
  // The claim's own lock is no file of an earlier run.
  present.erase(tOutputFolderLock::kFileName);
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

std::vector<std::string> tOutputFolder::earlierRunOutputs(const std::filesystem::path& aFolder,
                                                          const TZDXFile& aHeader,
                                                          const tRunSettings& aSettings) {
  std::vector<std::string> outputs;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder, error)) {
    const std::string name = entry.path().filename().string();
    // A footprint pair may be the model of this very run: inputs are never outputs to remove.
    if (!entry.is_regular_file(error) || !isRunOutputName(name) ||
        isSameFile(entry.path(), aSettings.modelFile) ||
        isSameFile(entry.path(), aHeader.DataFilename)) {
      continue;
    }
    outputs.push_back(name);
  }
  std::sort(outputs.begin(), outputs.end());
  return outputs;
}

}  // namespace drovelin
