#include "run/tSimulationRun.h"

#include <stdexcept>

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "platform/StaleTemporaryFiles.h"
#include "run/tRunStartTime.h"
#include "run/tRunSummary.h"
#include "run/tSimulationLoop.h"
#include "transport/tGridGeometry.h"
#include "transport/tResolvedFields.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

void writeLines(tMessageChannel& aChannel, const std::vector<std::string>& aLines) {
  for (const std::string& line : aLines) aChannel.Writeln(line);
}

// Called while a run's exception is being handled: the run log, begun at the run's start, ends
// with the reason the run stopped. The run's own error goes on; one from writing the log must not
// replace it.
void closeLogOfFailedRun(tSimulationLoop& aLoop) {
  std::string reason = "Simulation failed";
  try {
    throw;
  } catch (const std::exception& error) {
    reason += std::string(": ") + error.what();
  } catch (...) {
  }
  try {
    aLoop.closeLogOfFailedRun(reason);
  } catch (const std::exception&) {
  }
}

// The outputs of an earlier run that this one replaces go before it writes: under names of
// their own they would stay beside this run's and mix with them.
void removeEarlierOutputs(const std::filesystem::path& aFolder,
                          const std::vector<std::string>& aNames) {
  for (const std::string& name : aNames) {
    std::error_code error;
    std::filesystem::remove(aFolder / name, error);
    if (error) {
      throw platform::IoError(aFolder / name,
                              "cannot remove the earlier run's output: " + error.message());
    }
  }
}

tRunTotals totalsOf(const tParticleManager& aManager, const tSimulationLoop& aLoop) {
  const tRunStatistics& statistics = aLoop.runStatistics();
  tRunTotals totals;
  totals.particlesRequested = aManager.fPartToTrace;
  totals.particlesReleased = aManager.fTotalEmittedParticles;
  totals.particlesInTarget = aManager.fTotalParticlesInTarget;
  totals.particlesTravelling = aManager.getNumberOfParticlesInModel();
  totals.subSteps = statistics.subSteps;
  totals.tracingSeconds = statistics.tracingSeconds;
  totals.outputSeconds = statistics.outputSeconds;
  totals.threads = aManager.effectiveThreadCount();
  totals.stoppedByUser = aLoop.stoppedByUser();
  return totals;
}

}  // namespace

void tSimulationRun::checkSettings(const tRunSettings& aSettings, const TZDXFile& aHeader) {
  const tGridGeometry geometry(aHeader);
  // The grid alone settles most settings, without touching the values file.
  if (const auto problem = runSettingsProblem(aSettings, geometry.extent())) {
    throw std::invalid_argument(*problem);
  }
  if (const auto problem = runSettingsProblem(
          aSettings, geometry, tResolvedFields::loadObjectCodes(aHeader, geometry))) {
    throw std::invalid_argument(*problem);
  }
}

void tSimulationRun::Execute(tRunInputs& aInputs) {
  fTotals = {};
  const bool writesFiles = fTracer == nullptr || fTracer->writesFiles();
  if (writesFiles && !aInputs.hasClaimedOutputFolder()) {
    throw std::logic_error("a run writes only into an output folder claimed for it");
  }
  // The folder is free again once the run has ended, however it ends: a window keeps its
  // session, and with it the inputs, long after.
  struct tReleaseWhenDone {
    tRunInputs& inputs;
    ~tReleaseWhenDone() { inputs.releaseOutputFolder(); }
  } releaseWhenDone{aInputs};
  aInputs.check();
  const tRunSettings& settings = aInputs.settings();
  const std::filesystem::path& folder = aInputs.outputFolder();
  const std::vector<std::string>& replaced = aInputs.replacedFiles();

  tParticleManager manager(settings.detector, aInputs.header(), kMinHeight, settings.particleCount);
  tSimulationLoop loop(manager, folder, &fChannel, fTracer, &fMonitor);
  if (settings.seed) manager.setRandomSeed(*settings.seed);
  manager.setThreadCount(settings.threads);
  manager.setEstimator(settings.estimatorChoice());
  if (settings.particlesPerPass) loop.setBatchSize(*settings.particlesPerPass);
  if (writesFiles) {
    std::filesystem::create_directories(folder);
    // Whole files only: what a killed run's writer left half-written goes before this run writes.
    platform::removeStaleTemporaryFiles(folder);
    removeEarlierOutputs(folder, replaced);
  }

  const platform::TDateTime start = platform::now();
  setRunStartTime(start);
  writeLines(fChannel, tRunSummary::startLines(start));
  if (!replaced.empty()) writeLines(fChannel, tOutputFolderPolicy::replacedLines(folder, replaced));
  try {
    loop.startCalculation_batch(settings.outputInterval, settings.duration, kVerboseLog);
  } catch (...) {
    fTotals = totalsOf(manager, loop);
    if (writesFiles) closeLogOfFailedRun(loop);
    reportOutputs(folder);
    throw;
  }
  fTotals = totalsOf(manager, loop);
  std::vector<std::string> finish = tRunSummary::finishLines(
      start, platform::now(), manager.fTotalParticlesInTarget, manager.fPartToTrace);
  if (const auto line =
          runLogAgeLimitLine(settings.estimatorChoice(), loop.runStatistics().particlesAgedOut)) {
    finish.insert(finish.end() - 1, *line);
  }
  writeLines(fChannel, finish);
  if (loop.lastFigures() && !loop.lastFigures()->statistics.empty()) {
    writeLines(fChannel, tRunSummary::figureLines(*loop.lastFigures()));
  }
  if (fTotals.particlesInTarget == 0 && !fTotals.stoppedByUser) {
    const std::int64_t tracedSeconds =
        std::int64_t{settings.outputInterval} *
        tSimulationLoop::intervalCount(settings.duration, settings.outputInterval);
    writeLines(fChannel, tRunSummary::noArrivalLines(fTotals.particlesTravelling, tracedSeconds));
  }
  reportOutputs(folder);
}

void tSimulationRun::reportOutputs(const std::filesystem::path& aFolder) {
  writeLines(fChannel, tRunSummary::outputLines(aFolder, fMonitor.files.written()));
}

}  // namespace drovelin
