#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "run/tOutputFolderLock.h"
#include "run/tOutputFolderPolicy.h"
#include "run/tRunSettings.h"

namespace drovelin {

// What a run starts from: its settings, the header of their model data file, read once, and
// the output folder, claimed under the rule for an earlier run's files by whoever starts the run
// (the window, the command line, a batch) before the run goes on its way.
class tRunInputs {
 public:
  // Reads the model data header the settings name; std::invalid_argument with the reader's
  // words when it cannot.
  explicit tRunInputs(tRunSettings aSettings);

  const tRunSettings& settings() const { return fSettings; }
  const TZDXFile& header() const { return fHeader; }
  // The folder the outputs go to (tOutputFolder::of).
  const std::filesystem::path& outputFolder() const { return fOutputFolder; }

  // Throws std::invalid_argument naming the first setting a run cannot use on this model
  // (tSimulationRun::checkSettings); settings found good are not checked again.
  void check();
  // Locks the output folder for as long as these inputs live and applies aPolicy to it before
  // the run writes there; tOutputFolderRefused passes on, also when another run holds the
  // folder. Only the process that writes the run's files claims its folder.
  void claimOutputFolder(const tOutputFolderPolicy& aPolicy);
  bool hasClaimedOutputFolder() const { return fLock.has_value(); }
  // Unlocks the output folder at the end of the run.
  void releaseOutputFolder() { fLock.reset(); }
  // The files of an earlier run the claim found that this run replaces.
  const std::vector<std::string>& replacedFiles() const { return fReplacedFiles; }

 private:
  tRunSettings fSettings;
  TZDXFile fHeader;
  std::filesystem::path fOutputFolder;
  bool fChecked = false;
  std::optional<tOutputFolderLock> fLock;
  std::vector<std::string> fReplacedFiles;
};

}  // namespace drovelin
