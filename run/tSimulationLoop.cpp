/*
 * Drives one batched run over a particle manager. startCalculation_batch checks the times, builds
 * and saves the run log, and loads the fields. For each output interval it then runs passes, each
 * of which releases particles (first interval only), traces a contiguous index range of the list,
 * records arrivals and prunes the list. A completed interval gives its particle lists their final
 * names, steps the model time back by one output interval, and optionally writes footprint outputs
 * before appending a log line. fLogFile, fUnfinishedLists, fRunStatistics and the monitor's file
 * list are shared by these steps, and startRun resets them at the start of each run.
 */
#include "run/tSimulationLoop.h"

#include <unistd.h>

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
#include "output/tFootprintOutput.h"
#include "output/tParticleListFile.h"
#include "platform/IoError.h"
#include "platform/Numbers.h"
#include "platform/StaleTemporaryFiles.h"
#include "platform/StrToDateTime.h"
#include "run/tRunFileNames.h"
#include "run/tRunSettings.h"
#include "run/tRunStartTime.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {

namespace {

const std::string kSeparatorLine(54, '-');
const std::string kFrameLine(65, '*');

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point aStart) {
  return std::chrono::duration<double>(Clock::now() - aStart).count();
}

// The conventions the model data header writes its date and time with: dd.mm.yyyy hh:mm:ss.
platform::FormatSettings headerTimeSettings() {
  // Starts from the US English output conventions and overrides only the date and time formats and
  // the separators.
  platform::FormatSettings settings = platform::FormatSettings::usEnglishOutput();
  settings.shortDateFormat = "dd.mm.yyyy";
  settings.longDateFormat = "dd.mm.yyyy";
  settings.shortTimeFormat = "hh:mm:ss";
  settings.dateSeparator = '.';
  settings.timeSeparator = ':';
  settings.decimalSeparator = '.';
  settings.thousandSeparator = ',';
  return settings;
}

void checkRunTimes(std::int32_t outputInterval, std::int32_t duration) {
  // runTimesProblem yields a message only for invalid times; the throw comes before any log or
  // output is written.
  if (const auto problem = runTimesProblem(outputInterval, duration)) {
    throw std::invalid_argument(*problem);
  }
}

// A file this run is about to write, which a process of the same id may have left before it.
void removeEarlierFile(const std::filesystem::path& aFile) {
  std::error_code error;
  // With an error_code, a file that does not exist is not an error, so a first run in a folder
  // passes.
  std::filesystem::remove(aFile, error);
  if (error) throw platform::IoError(aFile, "cannot replace the earlier file: " + error.message());
}

// Hidden and marked with this process's id: once the process is gone, the next run in the
// folder removes what it left (platform::removeStaleTemporaryFiles).
std::filesystem::path unfinishedListOf(const std::filesystem::path& aList) {
  // The name depends only on the list's path and this process's id, so every pass of an interval
  // appends to the same temporary file.
  return aList.parent_path() / platform::temporaryFileName(aList, ::getpid(), 0);
}

std::int64_t releasedInPass(std::int64_t aPass, std::int64_t aRequested, std::int64_t aBatchSize) {
  // Example: 2,500,000 requested in batches of 1,000,000 gives passes 0 and 1 one million each,
  // and pass 2 min(1,000,000, 500,000) = 500,000.
  return std::min(aBatchSize, aRequested - aPass * aBatchSize);
}

}  // namespace

// Null arguments are replaced with the loop's own members, and the pointers then point into this
// object, which is why copying is deleted.
tSimulationLoop::tSimulationLoop(tParticleManager& aManager, std::filesystem::path aOutputDir,
                                 tMessageChannel* aChannel, tPassTracer* aTracer,
                                 tRunMonitor* aMonitor)
    : fManager(aManager),
      fOutputDir(std::move(aOutputDir)),
      fChannel(aChannel != nullptr ? aChannel : &fSilentChannel),
      fTracer(aTracer != nullptr ? aTracer : &fLocalTracer),
      fMonitor(aMonitor != nullptr ? aMonitor : &fOwnMonitor) {}

std::int32_t tSimulationLoop::intervalCount(std::int32_t duration, std::int32_t outputInterval) {
  // Example: 2700 s in 1800 s intervals is 1.5, which rounds to 2; 4500 s is 2.5, which also
  // rounds to 2.
  return static_cast<std::int32_t>(
      platform::roundHalfEven(static_cast<double>(duration) / static_cast<double>(outputInterval)));
}

std::int64_t tSimulationLoop::passCount(std::int64_t aRequested, std::int64_t aBatchSize) {
  // Rounded up without adding first: aRequested + aBatchSize - 1 can pass the 64-bit range.
  if (aRequested <= 0) return 0;
  // Example: 2,500,000 in batches of 1,000,000 is 2 plus 1 for the remainder, so 3 passes;
  // aBatchSize is kept positive by setBatchSize.
  return aRequested / aBatchSize + (aRequested % aBatchSize != 0 ? 1 : 0);
}

platform::TDateTime tSimulationLoop::batchStartTime(const TZDXFile& aZDXFile) {
  // Date and time are joined with one space, the separator the format settings expect between
  // them.
  return platform::strToDateTime(aZDXFile.simdate + " " + aZDXFile.simtime, headerTimeSettings());
}

void tSimulationLoop::setBatchSize(std::int64_t aBatchSize) {
  // A positive size keeps the divisions in passCount and releasedInPass away from zero.
  if (aBatchSize <= 0) throw std::invalid_argument("The batch size must be positive");
  fBatchSize = aBatchSize;
}

// Each pass traces only the particles it is responsible for: in the first interval those it
// has just released, later the survivors of those. A particle thus moves exactly one output
// interval per interval however many passes there are, and the list never holds more than the
// survivors and one batch. The survivors of the passes stay in release order, so a pass's
// particles are always the contiguous range after those already traced in this interval.
std::int64_t tSimulationLoop::startCalculation_batch(std::int32_t outputInterval,
                                                     std::int32_t duration, bool verboseLog) {
  checkRunTimes(outputInterval, duration);
  // Kept for the outputs' metadata, which writeOutput fills in later.
  fOutputInterval = outputInterval;
  tParticleManager& m = fManager;
  fLogFile = runLogHeaderLines(m.fDetector, m.fPartToTrace, outputInterval, duration);
  // The estimator and provenance lines go before the header's last line, so that line stays last.
  if (const auto line = runLogEstimatorLine(m.estimatorChoice())) addLogLinesBeforeLast({*line});
  addLogLinesBeforeLast(runLogProvenanceLines(m.fCurrZDXFile.InfoFilename, m.randomSeed()));
  const std::int32_t intervals = intervalCount(duration, outputInterval);
  const std::int64_t passes = passCount(m.fPartToTrace, fBatchSize);
  // startRun comes before the first save, so a loop reused for another run does not carry over the
  // previous run's files or statistics.
  startRun(verboseLog, batchStartTime(m.fCurrZDXFile), intervals, passes);
  // The log stands from the start: a run that fails leaves its own, not an earlier run's.
  saveRunLogHere();
  fMonitor->files.add(fOutputDir / kRunLogFileName);
  loadFieldsWithMessages();

  // Entry n holds how many of pass n's particles are still listed after the previous interval; all
  // are 0 before the first.
  std::vector<std::int64_t> survivorsOfPass(static_cast<std::size_t>(passes), 0);
  // After a stop, no new interval begins.
  for (std::int32_t l = 0; l < intervals && !fStoppedByUser; ++l) {
    fChannel->Writeln(fmt::format("Calculating output {} of {}...", l + 1, intervals));
    fChannel->Writeln(kSeparatorLine);
    fBatchLoopIdx = l;
    // Every listed particle is tagged with the current interval; fBatchLoopIdx carries the same
    // tag to the tracer.
    for (tParticle& particle : m.fParticleList) particle.fLoopIdx = l;
    // In the first interval nothing is listed yet, so progress counts the requested particles;
    // later it counts the survivors.
    startInterval(l, l == 0 ? m.fPartToTrace : static_cast<std::int64_t>(m.fParticleList.size()));

    std::int64_t tracedThisInterval = 0;  // the list's leading particles
    bool intervalComplete = true;
    for (std::int64_t n = 0; n < passes; ++n) {
      fChannel->Writeln(
          fmt::format("Particle batch {} of {} will now be traced...", n + 1, passes));
      fChannel->Writeln(kSeparatorLine);
      // Later intervals trace a pass's survivors, while the first interval traces what the pass
      // has just released.
      std::int64_t passParticles = survivorsOfPass[n];
      if (l == 0) {
        passParticles =
            releaseParticles(releasedInPass(n, m.fPartToTrace, fBatchSize), fBatchLoopIdx);
      }
      // Traces the list range [tracedThisInterval, tracedThisInterval + passParticles), which
      // follows the survivors of the earlier passes of this interval.
      tracePass(n, tracedThisInterval, tracedThisInterval + passParticles, outputInterval);
      recordArrivals();

      fChannel->Writeln("Freeing up memory:");
      fChannel->Writeln("Removing paricles out of domain or target...");
      const std::size_t listedBefore = m.fParticleList.size();
      m.UpdateEntries();
      // Untraced particles were all alive, so whatever left the list came from this pass.
      survivorsOfPass[n] =
          passParticles - static_cast<std::int64_t>(listedBefore - m.fParticleList.size());
      tracedThisInterval += survivorsOfPass[n];
      fChannel->Writeln("Done freeing up memory!");
      fChannel->Writeln(kSeparatorLine);
      fChannel->reportProgress(fMonitor->progress.now());
      if (stopRequestHonoured()) {
        // A stop after the last pass still completes the interval; otherwise finishInterval is
        // skipped, its lists keep their temporary names and no log line is added.
        intervalComplete = n + 1 == passes;
        break;
      }
    }
    if (intervalComplete) finishInterval(outputInterval);
  }

  m.clearOutputArrays();
  fChannel->Writeln(kFrameLine);
  fChannel->Writeln("Mainloop of Klimorax output ended!");
  fChannel->Writeln("Freeing up memory, removing paricles out of domain or target...");
  fChannel->Writeln(kFrameLine);
  // A last prune after the loop, so the manager's list holds only particles still travelling when
  // the run's totals are read.
  m.UpdateEntries();
  fChannel->Writeln("Done freeing up memory!");
  return finishRun();
}

void tSimulationLoop::writeOutput(const std::string& aFileName) {
  tParticleManager& m = fManager;
  // Footprints are updated even for a tracer that writes no files, but fLastFigures changes only
  // when outputs are written here.
  fTracer->updateFootprints(m);
  if (!fTracer->writesFiles()) return;
  const tFootprintOutputContent content{.header = m.fCurrZDXFile,
                                        .detector = m.fDetector,
                                        .simTime = m.fActSimTime,
                                        .fields = m.fields(),
                                        .sums = m.footprint(),
                                        .particlesReleased = m.fTotalEmittedParticles,
                                        .particlesArrived = m.fTotalParticlesInTarget,
                                        .seed = m.randomSeed(),
                                        .outputInterval = fOutputInterval,
                                        .estimator = m.estimatorChoice()};
  fLastFigures =
      tFootprintOutput::writeOutput(content, fOutputDir.string(), aFileName, fverboseLog);
}

// Passes of this run append to the list of their interval, under a temporary name until the
// interval is complete: a run stopped or killed within an interval leaves no list under a final
// name that holds part of it.
tParticleListFile tSimulationLoop::particleListFile() {
  const tParticleManager& m = fManager;
  const std::filesystem::path list =
      fOutputDir / tRunFileNames::particleList(m.fCurrZDXFile.projectname, m.fActSimTime);
  // The first request for a list in an interval removes any leftover temporary file of that name,
  // so that appends start from an empty file.
  const bool first =
      std::find(fUnfinishedLists.begin(), fUnfinishedLists.end(), list) == fUnfinishedLists.end();
  if (first) {
    fUnfinishedLists.push_back(list);
    if (fTracer->writesFiles()) removeEarlierFile(unfinishedListOf(list));
  }
  // Each call returns a new tParticleListFile on the temporary name; the final name is recorded in
  // fUnfinishedLists.
  return tParticleListFile(unfinishedListOf(list));
}

void tSimulationLoop::finishParticleLists() {
  for (const std::filesystem::path& list : fUnfinishedLists) {
    // A list is renamed only if something was written under its temporary name; the monitor is
    // given the final name either way.
    if (fTracer->writesFiles() && std::filesystem::exists(unfinishedListOf(list))) {
      std::error_code error;
      std::filesystem::rename(unfinishedListOf(list), list, error);
      if (error) throw platform::IoError(list, "cannot name the list: " + error.message());
    }
    fMonitor->files.add(list);
  }
  // Cleared so that the next interval's first request again removes its earlier temporary file.
  fUnfinishedLists.clear();
}

void tSimulationLoop::addLogLinesBeforeLast(const std::vector<std::string>& aLines) {
  // The log must already hold at least one line; the new lines go before it.
  fLogFile.insert(fLogFile.end() - 1, aLines.begin(), aLines.end());
}

void tSimulationLoop::startRun(bool verboseLog, platform::TDateTime aStart, std::int32_t aIntervals,
                               std::int64_t aPasses) {
  tParticleManager& m = fManager;
  // Resets the per-run state so that a loop reused for another run starts clean; the model time
  // begins at the header's start.
  fStoppedByUser = false;
  fRunStatistics = {};
  fMonitor->files.clear();
  fUnfinishedLists.clear();
  fMonitor->progress.startRun(aIntervals, aPasses, m.fPartToTrace);
  fverboseLog = verboseLog;
  m.fActSimTime = aStart;
}

void tSimulationLoop::startInterval(std::int32_t aInterval, std::int64_t aParticles) {
  fMonitor->progress.startInterval(aInterval, aParticles);
}

std::int64_t tSimulationLoop::releaseParticles(std::int64_t aCount, std::int64_t aLoopIdx) {
  fChannel->Writeln("Creating particles...");
  fMonitor->progress.startRelease();
  // The tracer's count may differ from aCount; progress instead takes the manager's running total
  // of emitted particles.
  const std::int64_t releasedHere = fTracer->release(fManager, aCount, aLoopIdx);
  fMonitor->progress.finishRelease(fManager.fTotalEmittedParticles);
  fChannel->Writeln("Creating particles complete!");
  return releasedHere;
}

// Damaged turbulence values the store had to raise are named in the messages and the run log:
// the run goes on, but its footprint near those cells rests on made-up values.
void tSimulationLoop::loadFieldsWithMessages() {
  fChannel->Writeln("Loading resolved scale parameters...");
  fManager.loadResolvedFields();
  // Each raised value becomes one warning, both on the channel and in the log.
  for (const tRaisedFieldValues& raised : fManager.fields().raisedValues()) {
    const std::string warning =
        "Warning: " + describeRaised(raised, fManager.fCurrZDXFile.nameVars);
    fChannel->Writeln(warning);
    addLogLinesBeforeLast({warning});
  }
  // The log is saved again only when warnings were added to it.
  if (!fManager.fields().raisedValues().empty()) saveRunLogHere();
  fChannel->Writeln("Loading resolved scale parameters finished!");
  fChannel->Writeln(kSeparatorLine);
}

void tSimulationLoop::tracePass(std::int64_t aPass, std::int64_t aFirstIdx, std::int64_t aEndIdx,
                                std::int32_t outputInterval) {
  tParticleManager& m = fManager;
  fChannel->Writeln("Particle tracing started...");
  const Clock::time_point start = Clock::now();
  // The counter is passed to the tracer so that progress can follow the pass while it runs.
  tTracingCounter& counter = fMonitor->progress.startTracing(aPass);
  const tPassTracing tracing =
      fTracer->trace(m, aFirstIdx, aEndIdx, static_cast<double>(outputInterval), fBatchLoopIdx,
                     particleListFile(), &counter);
  fMonitor->progress.finishTracing();
  fRunStatistics.subSteps += tracing.subSteps;
  // The tracer reports its recording time separately, and that time counts as output, not as
  // tracing.
  fRunStatistics.tracingSeconds += secondsSince(start) - tracing.recordingSeconds;
  fRunStatistics.outputSeconds += tracing.recordingSeconds;
  fChannel->Writeln("Particle tracing complete!");
  fChannel->Writeln(
      fmt::format("Current number of particles in model area: {}", fTracer->particlesInModel(m)));
  fChannel->Writeln(
      fmt::format("Total amount of particles reached emitter zone: {}", m.fTotalParticlesInTarget));
}

void tSimulationLoop::recordArrivals() {
  const Clock::time_point start = Clock::now();
  // Arrivals go into the same temporary list as the pass's tracing.
  fTracer->recordArrivals(fManager, particleListFile());
  fRunStatistics.outputSeconds += secondsSince(start);
}

void tSimulationLoop::finishInterval(std::int32_t outputInterval) {
  tParticleManager& m = fManager;
  const Clock::time_point start = Clock::now();
  fMonitor->progress.startOutput();
  // The lists were registered under the interval's earlier model time; the new time applies only
  // from the next interval's lists on.
  finishParticleLists();
  const std::filesystem::path& folder = fOutputDir;
  const std::string& project = m.fCurrZDXFile.projectname;
  // Multiplied in 64 bits, since outputInterval × 1000 can exceed the 32-bit range; 1800 s becomes
  // a step of −1,800,000 ms.
  m.fActSimTime = platform::incMilliSecond(m.fActSimTime, std::int64_t{outputInterval} * -1000);
  if (fverboseLog) {
    fChannel->Writeln("Writing verbose output: " + timeStamp(m.fActSimTime));
    const std::string base =
        (folder / tRunFileNames::footprintBase(project, m.fActSimTime)).string();
    writeOutput(base);
    // Named once written: writing switches the settings the name of the text output follows.
    fMonitor->files.addTextOutput(folder /
                                  tFootprintOutput::textOutputName(project, m.fActSimTime));
    // The model data pair and the NetCDF file share the base name, each with its own extension.
    for (const char* extension : {".ZDX", ".ZDT", ".nc"}) fMonitor->files.add(base + extension);
    fChannel->Writeln("Done!");
  }
  fChannel->Writeln("Writing log: " + timeStamp(m.fActSimTime));
  // Only completed intervals add a line, so a stopped run's log lists exactly the intervals that
  // were finished.
  fLogFile.push_back(runLogIntervalLine(m.fActSimTime, m.fTotalEmittedParticles));
  saveRunLogHere();
  fMonitor->files.add(folder / kRunLogFileName);
  fMonitor->progress.finishOutput();
  fRunStatistics.outputSeconds += secondsSince(start);
}

std::int64_t tSimulationLoop::finishRun() {
  tParticleManager& m = fManager;
  fRunStatistics.particlesAgedOut = fTracer->particlesAgedOut(m);
  std::vector<std::string> closing = runLogClosingLines(
      {runStartTime(), platform::now(), m.fTotalParticlesInTarget, m.fPartToTrace, fStoppedByUser});
  if (const auto line = runLogAgeLimitLine(m.estimatorChoice(), fRunStatistics.particlesAgedOut)) {
    // The age-limit line goes before the closing lines' last line, and then all the closing lines
    // are appended.
    closing.insert(closing.end() - 1, *line);
  }
  fLogFile.insert(fLogFile.end(), closing.begin(), closing.end());
  saveRunLogHere();
  fMonitor->files.add(fOutputDir / kRunLogFileName);
  fMonitor->progress.finishRun();
  return m.fTotalParticlesInTarget;
}

void tSimulationLoop::saveRunLogHere() const {
  // A tracer that writes no files leaves no run log in the folder.
  if (fTracer->writesFiles()) saveRunLog(fOutputDir, fLogFile);
}

void tSimulationLoop::closeLogOfFailedRun(const std::string& aReason) {
  // The reason becomes the log's last line, in place of the closing lines of a finished run.
  fLogFile.push_back(aReason);
  saveRunLogHere();
}

bool tSimulationLoop::stopRequestHonoured() {
  // The tracer decides, given the channel's request; only a honoured request marks the run as
  // stopped.
  if (!fTracer->stopRequested(fChannel->stopRequested())) return false;
  fStoppedByUser = true;
  fChannel->Writeln("Simulation stopped by the user!");
  return true;
}

}  // namespace drovelin
