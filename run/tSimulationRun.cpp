#include "run/tSimulationRun.h"

#include <stdexcept>

#include <fmt/format.h>

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "platform/DateTime.h"
#include "run/tRunStartTime.h"
#include "run/tRunSummary.h"
#include "run/tSimulationLoop.h"
#include "transport/tGridGeometry.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

void writeLines(tMessageChannel& aChannel, const std::vector<std::string>& aLines) {
  for (const std::string& line : aLines) aChannel.Writeln(line);
}

TZDXFile readHeader(const std::string& aModelFile) {
  TZDXFile header;
  if (header.ReadFile(aModelFile) != 0) {
    throw std::invalid_argument("Cannot read the model data header " + aModelFile);
  }
  return header;
}

tRunTotals totalsOf(const tParticleManager& aManager, const tSimulationLoop& aLoop) {
  const tRunStatistics& statistics = aLoop.runStatistics();
  tRunTotals totals;
  totals.particlesRequested = aManager.fPartToTrace;
  totals.particlesReleased = aManager.fTotalEmittedParticles;
  totals.particlesInTarget = aManager.fTotalParticlesInTarget;
  totals.subSteps = statistics.subSteps;
  totals.tracingSeconds = statistics.tracingSeconds;
  totals.outputSeconds = statistics.outputSeconds;
  totals.threads = aManager.effectiveThreadCount();
  totals.stoppedByUser = aLoop.stoppedByUser();
  return totals;
}

}  // namespace

std::filesystem::path tSimulationRun::outputFolder(const std::string& aModelFile) {
  const std::filesystem::path modelFolder =
      std::filesystem::absolute(aModelFile).lexically_normal().parent_path();
  return modelFolder.parent_path() / kOutputFolderName;
}

std::filesystem::path tSimulationRun::outputFolder(const tRunSettings& aSettings) {
  return aSettings.outputFolder ? std::filesystem::path(*aSettings.outputFolder)
                                : outputFolder(aSettings.modelFile);
}

void tSimulationRun::checkSettings(const tRunSettings& aSettings) {
  checkSettings(aSettings, readHeader(aSettings.modelFile));
}

void tSimulationRun::checkSettings(const tRunSettings& aSettings, const TZDXFile& aHeader) {
  if (const auto problem = runSettingsProblem(aSettings, tGridGeometry(aHeader).extent())) {
    throw std::invalid_argument(*problem);
  }
}

void tSimulationRun::Execute(const tRunSettings& aSettings) {
  fTotals = {};
  const TZDXFile header = readHeader(aSettings.modelFile);
  checkSettings(aSettings, header);
  const std::filesystem::path folder = outputFolder(aSettings);

  tParticleManager manager(aSettings.detector, header, folder.string(), kMinHeight,
                           aSettings.particleCount);
  tSimulationLoop loop(manager, &fChannel, fTracer);
  if (aSettings.seed) manager.setRandomSeed(*aSettings.seed);
  manager.setThreadCount(aSettings.threads);
  manager.setEstimator(aSettings.estimator, aSettings.ageLimit);
  if (aSettings.particlesPerPass) loop.setBatchSize(*aSettings.particlesPerPass);
  if (fTracer == nullptr || fTracer->writesFiles()) std::filesystem::create_directories(folder);

  const platform::TDateTime start = platform::now();
  setRunStartTime(start);
  writeLines(fChannel, tRunSummary::startLines(start));
  try {
    loop.startCalculation_batch(aSettings.outputInterval, aSettings.duration, kVerboseLog);
  } catch (...) {
    fTotals = totalsOf(manager, loop);
    throw;
  }
  fTotals = totalsOf(manager, loop);
  std::vector<std::string> finish = tRunSummary::finishLines(
      start, platform::now(), manager.fTotalParticlesInTarget, manager.fPartToTrace);
  if (aSettings.estimator == tEstimator::Reflecting) {
    finish.insert(finish.end() - 1,
                  runLogAgeLimitLine(loop.runStatistics().particlesAgedOut, aSettings.ageLimit));
  }
  writeLines(fChannel, finish);
}

}  // namespace drovelin
