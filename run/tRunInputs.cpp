/*
 * Reads the model header once on construction and fixes the output folder from the settings. check
 * runs the settings check at most once successfully; claimOutputFolder locks the folder first and
 * then applies the policy under that lock.
 */
#include "run/tRunInputs.h"

#include <stdexcept>

#include "run/tOutputFolder.h"
#include "run/tSimulationRun.h"

namespace drovelin {

tRunInputs::tRunInputs(tRunSettings aSettings)
    : fSettings(std::move(aSettings)), fOutputFolder(tOutputFolder::of(fSettings)) {
  // A header that cannot be read stops construction, so every tRunInputs holds a read header.
  if (const tHeaderReadResult result = fHeader.read(fSettings.modelFile); !result) {
    throw std::invalid_argument(result.description());
  }
}

void tRunInputs::check() {
  if (fChecked) return;
  tSimulationRun::checkSettings(fSettings, fHeader);
  fChecked = true;
}

void tRunInputs::claimOutputFolder(const tOutputFolderPolicy& aPolicy) {
  // The earlier claim goes first: a second flock by this process on the same folder would find its
  // own lock and refuse.
  fLock.reset();
  tOutputFolderLock lock(fOutputFolder);
  // If apply throws, the local lock is destroyed, freeing the folder and removing it if the lock
  // made it; fLock stays empty.
  fReplacedFiles = aPolicy.apply(fOutputFolder, fHeader, fSettings);
  fLock.emplace(std::move(lock));
}

}  // namespace drovelin
