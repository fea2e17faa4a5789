#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace drovelin {

class TZDXFile;
struct tRunSettings;

// The folder a run writes into, and what an earlier run left there that this one would replace.
class tOutputFolder {
 public:
  static constexpr const char* kName = "trajectory";

  // The folder "trajectory" one level above the folder of the model data file (for
  // /p/out/atm/a.ZDX, /p/out/trajectory). When that level is the root of the file system, the
  // folder goes inside the model data file's folder instead (/data/a.ZDX gives
  // /data/trajectory): a run never fills the root with its outputs.
  static std::filesystem::path besideModel(const std::string& aModelFile);
  // aFolder as every comparison of output folders takes it: absolute, with links, "." and ".."
  // resolved as far as the folder exists, and without a trailing separator, so that "runs/a/",
  // "runs/./a" and a link to runs/a are one folder.
  static std::filesystem::path canonical(const std::filesystem::path& aFolder);
  // The folder the settings name (canonical), or else the one beside the model.
  static std::filesystem::path of(const tRunSettings& aSettings);

  // The files in aFolder that a run with aSettings on the model of aHeader writes too, and so
  // would replace: the run log and outputs of the same names, sorted by name. Nothing when the
  // folder does not exist. Throws std::invalid_argument when the header's date or time cannot
  // be read.
  static std::vector<std::string> filesReplaced(const std::filesystem::path& aFolder,
                                                const TZDXFile& aHeader,
                                                const tRunSettings& aSettings);
  // Every file in aFolder that a run writes under some project, interval or duration: the run
  // log, particle lists, text outputs and footprint pairs with their NetCDF files, sorted by
  // name, but never the model data files of aHeader. Nothing when the folder does not exist.
  static std::vector<std::string> earlierRunOutputs(const std::filesystem::path& aFolder,
                                                    const TZDXFile& aHeader,
                                                    const tRunSettings& aSettings);
};

}  // namespace drovelin
