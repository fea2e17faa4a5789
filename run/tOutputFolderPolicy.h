#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace drovelin {

class TZDXFile;
struct tRunSettings;

// A run that may not write into its output folder as it is; the message names the folder and
// the files in the way.
class tOutputFolderRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a run does with an output folder that holds files of an earlier run, one rule for every
// front end and the same words from each: a run never mixes its outputs with an earlier one's.
// The command line refuses such a folder unless told to replace (--overwrite), the window
// replaces and says so in its log, and a run of a batch wants an empty folder, so that a batch
// run twice does not add to its first outputs.
class tOutputFolderPolicy {
 public:
  enum class tMode { Refuse, Replace, RequireEmpty };

  explicit tOutputFolderPolicy(tMode aMode) : fMode(aMode) {}

  // Looks at aFolder before a run with aSettings on the model of aHeader writes there. Refuse
  // and RequireEmpty throw tOutputFolderRefused when there is something in the way; Replace
  // returns every output of an earlier run there (tOutputFolder::earlierRunOutputs), sorted by
  // name, which the run removes before it writes and names (replacedLines). A folder that does
  // not exist holds nothing.
  std::vector<std::string> apply(const std::filesystem::path& aFolder, const TZDXFile& aHeader,
                                 const tRunSettings& aSettings) const;

  // The lines a run writes before its main loop when it replaces the files aNames of an earlier
  // run in aFolder.
  static std::vector<std::string> replacedLines(const std::filesystem::path& aFolder,
                                                const std::vector<std::string>& aNames);

 private:
  tMode fMode;
};

}  // namespace drovelin
