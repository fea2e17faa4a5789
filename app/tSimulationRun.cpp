/*
 * Carries out one simulation from a set of settings. Execute reads the model header, checks the
 * settings, derives the output folder and configures a particle manager with the message channel,
 * seed and thread count. It then creates the folder, logs the start lines and starts the batch
 * calculation. The totals are stored in fTotals whether the calculation returns or throws; the
 * finish lines are written only when it returns normally.
 */
#include "app/tSimulationRun.h"

#include <stdexcept>

#include <omp.h>

#include <fmt/format.h>

#include "app/tRunSummary.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/DateTime.h"
#include "transport/tRunStartTime.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

void writeLines(tMessageChannel& aChannel, const std::vector<std::string>& aLines) {
  for (const std::string& line : aLines) aChannel.Writeln(line);
}

TZDXFile readHeader(const std::string& aModelFile) {
  TZDXFile header;
  // Any non-zero result from ReadFile counts as failure.
  if (header.ReadFile(aModelFile) != 0) {
    throw std::invalid_argument("Cannot read the model data header " + aModelFile);
  }
  return header;
}

tRunTotals totalsOf(const tParticleManager& aManager) {
  const tRunStatistics& statistics = aManager.runStatistics();
  tRunTotals totals;
  totals.particlesRequested = aManager.fPartToTrace;
  totals.particlesReleased = aManager.fTotalEmittedParticles;
  totals.particlesInTarget = aManager.fTotalParticlesInTarget;
  totals.subSteps = statistics.subSteps;
  totals.tracingSeconds = statistics.tracingSeconds;
  totals.outputSeconds = statistics.outputSeconds;
  // A thread count of 0 leaves the choice to OpenMP, so the OpenMP maximum is reported in that
  // case.
  totals.threads = aManager.threadCount() > 0 ? aManager.threadCount() : omp_get_max_threads();
  totals.stoppedByUser = aManager.stoppedByUser();
  return totals;
}

}  // namespace

std::filesystem::path tSimulationRun::outputFolder(const std::string& aModelFile) {
  // absolute resolves a relative name against the current directory; for /data/proj/model/a.zdx
  // the model folder is /data/proj/model, and the output folder becomes /data/proj joined with
  // kOutputFolderName.
  const std::filesystem::path modelFolder =
      std::filesystem::absolute(aModelFile).lexically_normal().parent_path();
  return modelFolder.parent_path() / kOutputFolderName;
}

void tSimulationRun::checkSettings(const tRunSettings& aSettings) {
  if (aSettings.outputInterval <= 0) {
    throw std::invalid_argument(
        fmt::format("The output interval must be at least 1 s; {} s cannot divide a run",
                    aSettings.outputInterval));
  }
  // A duration of 0 passes this check, while an interval of 0 is refused above.
  if (aSettings.duration < 0) {
    throw std::invalid_argument(
        fmt::format("The simulation duration cannot be negative ({} s)", aSettings.duration));
  }
  if (aSettings.particleCount <= 0) {
    throw std::invalid_argument(
        fmt::format("A run needs at least 1 particle ({} requested)", aSettings.particleCount));
  }
  if (aSettings.threads < 0) {
    throw std::invalid_argument(
        fmt::format("The number of threads cannot be negative ({})", aSettings.threads));
  }
}

void tSimulationRun::Execute(const tRunSettings& aSettings) {
  // Clearing the totals first means a run that fails while reading or checking reports none left
  // over from an earlier run.
  fTotals = {};
  // The header is read before the settings are checked, so an unreadable model file is reported
  // even when the settings are also wrong.
  const TZDXFile header = readHeader(aSettings.modelFile);
  checkSettings(aSettings);
  const std::filesystem::path folder = outputFolder(aSettings.modelFile);

  tParticleManager manager(aSettings.detector, header, folder.string(), kMinHeight,
                           aSettings.particleCount);
  manager.setMessageChannel(&fChannel);
  if (aSettings.seed) manager.setRandomSeed(*aSettings.seed);
  manager.setThreadCount(aSettings.threads);
  // The folder is created only after the manager has been built, so nothing is created on disk
  // when construction throws.
  std::filesystem::create_directories(folder);

  const platform::TDateTime start = platform::now();
  // The global run start time and the start lines both use this same instant.
  setRunStartTime(start);
  writeLines(fChannel, tRunSummary::startLines(start));
  try {
    manager.startCalculation_batch(aSettings.outputInterval, aSettings.duration, kVerboseLog);
  } catch (...) {
    // Partial totals are kept for the caller, and the exception is rethrown unchanged; no finish
    // lines are written.
    fTotals = totalsOf(manager);
    throw;
  }
  fTotals = totalsOf(manager);
  writeLines(fChannel,
             tRunSummary::finishLines(start, platform::now(), manager.fTotalParticlesInTarget,
                                      manager.fPartToTrace));
}

}  // namespace drovelin
