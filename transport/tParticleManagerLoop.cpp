// The run loops of the particle manager: the batched main loop, the unbatched loop and the
// bookkeeping they share.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "output/TimeStamp.h"
#include "platform/Numbers.h"
#include "transport/StrToDateTime.h"
#include "transport/tRunStartTime.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

const std::string kSeparatorLine(54, '-');
const std::string kFrameLine(65, '*');

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point aStart) {
  return std::chrono::duration<double>(Clock::now() - aStart).count();
}

// The conventions the model data header writes its date and time with, in the order given.
platform::FormatSettings headerTimeSettings(const char* aDateFormat, char aDateSeparator) {
  platform::FormatSettings settings = platform::FormatSettings::usEnglishOutput();
  settings.shortDateFormat = aDateFormat;
  settings.longDateFormat = aDateFormat;
  settings.shortTimeFormat = "hh:mm:ss";
  settings.dateSeparator = aDateSeparator;
  settings.timeSeparator = ':';
  settings.decimalSeparator = '.';
  settings.thousandSeparator = ',';
  return settings;
}

void checkRunTimes(std::int32_t outputInterval, std::int32_t duration) {
  if (outputInterval <= 0) {
    throw std::invalid_argument(fmt::format(
        "The output interval must be at least 1 second; {} s cannot divide a run", outputInterval));
  }
  if (duration < 0) {
    throw std::invalid_argument(
        fmt::format("The simulation duration cannot be negative ({} s)", duration));
  }
}

// Output intervals of a run: the duration in intervals, halves rounded to the even neighbour.
std::int32_t intervalCount(std::int32_t duration, std::int32_t outputInterval) {
  return static_cast<std::int32_t>(
      platform::roundHalfEven(static_cast<double>(duration) / static_cast<double>(outputInterval)));
}

// Passes of at most aBatchSize particles that release exactly aRequested particles.
std::int64_t passCount(std::int64_t aRequested, std::int64_t aBatchSize) {
  return aRequested <= 0 ? 0 : (aRequested + aBatchSize - 1) / aBatchSize;
}

std::int64_t releasedInPass(std::int64_t aPass, std::int64_t aRequested, std::int64_t aBatchSize) {
  return std::min(aBatchSize, aRequested - aPass * aBatchSize);
}

}  // namespace

void tParticleManager::setBatchSize(std::int64_t aBatchSize) {
  if (aBatchSize <= 0) throw std::invalid_argument("The batch size must be positive");
  fBatchSize = aBatchSize;
}

void tParticleManager::setMessageChannel(tMessageChannel* aChannel) {
  fChannel = aChannel != nullptr ? aChannel : &fSilentChannel;
}

void tParticleManager::UpdateEntries() {
  std::erase_if(fParticleList, [](const tParticle& particle) {
    return !particle.fInModel || particle.fMetTarget;
  });
}

// Each pass traces only the particles it is responsible for: in the first interval those it
// has just released, later the survivors of those. A particle thus moves exactly one output
// interval per interval however many passes there are, and the list never holds more than the
// survivors and one batch. The survivors of the passes stay in release order, so a pass's
// particles are always the contiguous range after those already traced in this interval.
std::int64_t tParticleManager::startCalculation_batch(std::int32_t outputInterval,
                                                      std::int32_t duration, bool verboseLog) {
  checkRunTimes(outputInterval, duration);
  fLogFile = runLogHeaderLines(fDetector, fPartToTrace, outputInterval, duration);
  startRun(verboseLog, headerTimeSettings("dd.mm.yyyy", '.'));
  loadFieldsWithMessages();

  const std::int32_t intervals = intervalCount(duration, outputInterval);
  const std::int64_t passes = passCount(fPartToTrace, fBatchSize);
  std::vector<std::int64_t> survivorsOfPass(static_cast<std::size_t>(passes), 0);
  for (std::int32_t l = 0; l < intervals && !fStoppedByUser; ++l) {
    fChannel->Writeln(fmt::format("Calculating output {} of {}...", l + 1, intervals));
    fChannel->Writeln(kSeparatorLine);
    fBatchLoopIdx = l;
    for (tParticle& particle : fParticleList) particle.fLoopIdx = l;

    std::int64_t tracedThisInterval = 0;  // the list's leading particles
    bool intervalComplete = true;
    for (std::int64_t n = 0; n < passes; ++n) {
      fChannel->Writeln(
          fmt::format("Particle batch {} of {} will now be traced...", n + 1, passes));
      fChannel->Writeln(kSeparatorLine);
      std::int64_t passParticles = survivorsOfPass[n];
      if (l == 0) {
        passParticles = releasedInPass(n, fPartToTrace, fBatchSize);
        fChannel->Writeln("Creating particles...");
        releaseParticles(passParticles, true);
        fChannel->Writeln("Creating particles complete!");
      }
      tracePass(tracedThisInterval, tracedThisInterval + passParticles, outputInterval, true);
      recordArrivals();

      fChannel->Writeln("Freeing up memory:");
      fChannel->Writeln("Removing paricles out of domain or target...");
      const std::size_t listedBefore = fParticleList.size();
      UpdateEntries();
      // Untraced particles were all alive, so whatever left the list came from this pass.
      survivorsOfPass[n] =
          passParticles - static_cast<std::int64_t>(listedBefore - fParticleList.size());
      tracedThisInterval += survivorsOfPass[n];
      fChannel->Writeln("Done freeing up memory!");
      fChannel->Writeln(kSeparatorLine);
      reportProgress(l, intervals, n, passes);
      if (stopRequestHonoured()) {
        intervalComplete = n + 1 == passes;
        break;
      }
    }
    if (intervalComplete) finishInterval(outputInterval);
  }

  clearOutputArrays();
  fChannel->Writeln(kFrameLine);
  fChannel->Writeln("Mainloop of Klimorax output ended!");
  fChannel->Writeln("Freeing up memory, removing paricles out of domain or target...");
  fChannel->Writeln(kFrameLine);
  UpdateEntries();
  fChannel->Writeln("Done freeing up memory!");
  return finishRun();
}

std::int64_t tParticleManager::startCalculation(std::int32_t outputInterval, std::int32_t duration,
                                                bool verboseLog) {
  checkRunTimes(outputInterval, duration);
  fLogFile.clear();
  startRun(verboseLog, headerTimeSettings("yyyy-mm-dd", '-'));
  fTotalEmittedParticles = 0;
  fChannel->Writeln("Creating particles...");
  releaseParticles(fPartToTrace, false);
  fChannel->Writeln("Creating particles complete!");
  loadFieldsWithMessages();

  const std::int32_t intervals = intervalCount(duration, outputInterval);
  for (std::int32_t l = 0; l < intervals && !fStoppedByUser; ++l) {
    fChannel->Writeln(fmt::format("Calculating output {} of {}...", l + 1, intervals));
    fChannel->Writeln(kSeparatorLine);
    clearOutputArrays();
    tracePass(0, static_cast<std::int64_t>(fParticleList.size()), outputInterval, false);
    recordArrivals();
    fChannel->Writeln(kSeparatorLine);
    finishInterval(outputInterval);
    reportProgress(l, intervals, 0, 1);
    stopRequestHonoured();
  }
  clearOutputArrays();
  return finishRun();
}

void tParticleManager::startRun(bool verboseLog,
                                const platform::FormatSettings& aHeaderTimeSettings) {
  fStoppedByUser = false;
  fRunStatistics = {};
  fverboseLog = verboseLog;
  sizeFieldArrays();
  fActSimTime =
      strToDateTime(fCurrZDXFile.simdate + " " + fCurrZDXFile.simtime, aHeaderTimeSettings);
}

void tParticleManager::loadFieldsWithMessages() {
  fChannel->Writeln("Loading resolved scale parameters...");
  loadResolvedFields();
  fChannel->Writeln("Loading resolved scale parameters finished!");
  fChannel->Writeln(kSeparatorLine);
}

void tParticleManager::releaseParticles(std::int64_t aCount, bool aTagWithInterval) {
  if (aCount <= 0) return;
  const auto first = static_cast<std::int64_t>(fParticleList.size());
  const std::int64_t firstRelease = fTotalEmittedParticles;
  const auto create = [&](std::int64_t n) {
    tParticle particle(fDetector, false, fCurrZDXFile, fActSimTime,
                       particleRandomStream(firstRelease + n));
    if (aTagWithInterval) particle.fLoopIdx = fBatchLoopIdx;
    // A release point outside the domain leaves the particle listed but out of the model.
    particle.calcGridFromMeters(fLocator);
    return particle;
  };
  // Creating a particle costs as much as dozens of sub-steps, and a pass creates up to a million:
  // the pool shares the work. Each particle depends on its release number only, so the list is
  // the same for any number of threads.
  fParticleList.resize(static_cast<std::size_t>(first + aCount), create(0));
  const int threads = fThreadCount > 0 ? fThreadCount : omp_get_max_threads();
#pragma omp parallel for num_threads(threads) schedule(static)
  for (std::int64_t n = 1; n < aCount; ++n) {
    fParticleList[static_cast<std::size_t>(first + n)] = create(n);
  }
  fTotalEmittedParticles += aCount;
}

void tParticleManager::tracePass(std::int64_t aFirstIdx, std::int64_t aEndIdx,
                                 std::int32_t outputInterval, bool inBatch) {
  fChannel->Writeln("Particle tracing started...");
  const Clock::time_point start = Clock::now();
  fRunStatistics.subSteps +=
      traceParticlesParallel(aFirstIdx, aEndIdx, static_cast<double>(outputInterval), inBatch);
  fRunStatistics.tracingSeconds += secondsSince(start);
  fChannel->Writeln("Particle tracing complete!");
  fChannel->Writeln(
      fmt::format("Current number of particles in model area: {}", getNumberOfParticlesInModel()));
  fChannel->Writeln(
      fmt::format("Total amount of particles reached emitter zone: {}", fTotalParticlesInTarget));
}

void tParticleManager::recordArrivals() {
  const Clock::time_point start = Clock::now();
  saveCurrentData();
  saveCurrentParticlesInTargetToFile();
  fRunStatistics.outputSeconds += secondsSince(start);
}

void tParticleManager::finishInterval(std::int32_t outputInterval) {
  const Clock::time_point start = Clock::now();
  fActSimTime = platform::incMilliSecond(fActSimTime, std::int64_t{outputInterval} * -1000);
  if (fverboseLog) {
    fChannel->Writeln("Writing verbose output: " + timeStamp(fActSimTime));
    const std::string name =
        "VirtPart_" + fCurrZDXFile.projectname + "_" + fileNameStamp(fActSimTime);
    writeOutput(fCurrZDXFile, (std::filesystem::path(fOutputDir) / name).string());
    fChannel->Writeln("Done!");
  }
  fChannel->Writeln("Writing log: " + timeStamp(fActSimTime));
  fLogFile.push_back(runLogIntervalLine(fActSimTime, fTotalEmittedParticles));
  saveRunLog(fOutputDir, fLogFile);
  fRunStatistics.outputSeconds += secondsSince(start);
}

std::int64_t tParticleManager::finishRun() {
  const std::vector<std::string> closing = runLogClosingLines(
      {runStartTime(), platform::now(), fTotalParticlesInTarget, fPartToTrace, fStoppedByUser});
  fLogFile.insert(fLogFile.end(), closing.begin(), closing.end());
  saveRunLog(fOutputDir, fLogFile);
  return fTotalParticlesInTarget;
}

void tParticleManager::reportProgress(std::int32_t aInterval, std::int32_t aIntervals,
                                      std::int64_t aPass, std::int64_t aPasses) const {
  tRunProgress progress;
  progress.particlesReleased = fTotalEmittedParticles;
  progress.particlesFinished = fTotalEmittedParticles - getNumberOfParticlesInModel();
  progress.particlesRequested = fPartToTrace;
  progress.interval = aInterval + 1;
  progress.intervals = aIntervals;
  progress.pass = static_cast<std::int32_t>(aPass + 1);
  progress.passes = static_cast<std::int32_t>(aPasses);
  fChannel->reportProgress(progress);
}

bool tParticleManager::stopRequestHonoured() {
  if (!fChannel->stopRequested()) return false;
  fStoppedByUser = true;
  fChannel->Writeln("Simulation stopped by the user!");
  return true;
}

}  // namespace drovelin
