#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/tFootprintFigures.h"
#include "output/tParticleListFile.h"
#include "platform/DateTime.h"
#include "run/tLocalPassTracer.h"
#include "run/tMessageChannel.h"
#include "run/tPassTracer.h"
#include "run/tRunMonitor.h"

namespace drovelin {

class TZDXFile;
class tParticleManager;

// What a run spent its effort on, for the closing statistics and the benchmarks.
struct tRunStatistics {
  std::int64_t subSteps = 0;
  double tracingSeconds = 0.0;        // wall time of the parallel tracing
  double outputSeconds = 0.0;         // wall time of recording touchdowns and writing outputs
  std::int64_t particlesAgedOut = 0;  // at the estimator's age limit, known at the run's end
};

// The run loop over a manager: the fields are loaded once, then the loop walks backwards in time
// through the output intervals, releases the particles in passes, traces them, accumulates their
// touchdowns, writes the particle lists, and at the end of every interval the footprint outputs
// and a line of the run log, all in its output folder. Messages and progress go to the channel,
// which may also ask the run to stop between passes. Where the particles live is the tracer's
// business: in this process unless another tracer is given.
class tSimulationLoop final {
 public:
  static constexpr std::int64_t kDefaultBatchSize = 1000000;

  // The manager, and a tracer given, must outlive the loop; nullptr as the channel discards the
  // messages. The outputs go to aOutputDir, which must exist where the files are written. The
  // loop keeps the monitor, when given, up to date with its progress and the files it writes.
  tSimulationLoop(tParticleManager& aManager, std::filesystem::path aOutputDir,
                  tMessageChannel* aChannel = nullptr, tPassTracer* aTracer = nullptr,
                  tRunMonitor* aMonitor = nullptr);
  tSimulationLoop(const tSimulationLoop&) = delete;
  tSimulationLoop& operator=(const tSimulationLoop&) = delete;

  // Output intervals of a run: the duration in intervals, halves rounded to the even neighbour.
  static std::int32_t intervalCount(std::int32_t duration, std::int32_t outputInterval);
  // Passes of at most aBatchSize particles that release exactly aRequested particles.
  static std::int64_t passCount(std::int64_t aRequested, std::int64_t aBatchSize);
  // The model time the batched loop starts from: the header's date and time, which it writes
  // as dd.mm.yyyy and hh:mm:ss. Throws std::invalid_argument when they cannot be read.
  static platform::TDateTime batchStartTime(const TZDXFile& aZDXFile);

  // The most particles one pass of the batched loop releases; must be positive.
  void setBatchSize(std::int64_t aBatchSize);
  std::int64_t batchSize() const { return fBatchSize; }

  // The main loop: releases exactly fPartToTrace particles in passes of at most batchSize(),
  // traces every particle once per output interval and writes the outputs; with verboseLog the
  // footprint outputs of every interval, without it only the particle lists and the run log.
  // Returns fTotalParticlesInTarget. An output interval below 1 s or a negative duration is
  // rejected with std::invalid_argument before anything is written.
  std::int64_t startCalculation_batch(std::int32_t outputInterval, std::int32_t duration,
                                      bool verboseLog);

  // The footprint outputs of the interval that ends at the manager's fActSimTime: footprints
  // from the sums, the text output and the footprint model data pair aFileName + ".ZDX" /
  // ".ZDT" with its NetCDF file. Errors pass as platform::IoError.
  void writeOutput(const std::string& aFileName);

  // Whether the last run ended early because the channel asked it to stop.
  bool stoppedByUser() const { return fStoppedByUser; }
  const tRunStatistics& runStatistics() const { return fRunStatistics; }
  const std::filesystem::path& outputDir() const { return fOutputDir; }
  // The flux footprint's figures of the last interval whose outputs were written here.
  const std::optional<tFootprintFigures>& lastFigures() const { return fLastFigures; }
  // The lines of the run log so far; saved in the output folder as the run goes.
  const std::vector<std::string>& runLog() const { return fLogFile; }
  // Ends the run log of a run that failed with aReason and saves it, so that it is never
  // mistaken for the log of a run that finished. Errors of saving pass as platform::IoError.
  void closeLogOfFailedRun(const std::string& aReason);

 private:
  void startRun(bool verboseLog, platform::TDateTime aStart, std::int32_t aIntervals,
                std::int64_t aPasses);
  void loadFieldsWithMessages();
  void tracePass(std::int64_t aPass, std::int64_t aFirstIdx, std::int64_t aEndIdx,
                 std::int32_t outputInterval);
  void recordArrivals();
  void finishInterval(std::int32_t outputInterval);
  std::int64_t finishRun();
  // Releases aCount particles through the tracer; returns those this process released.
  std::int64_t releaseParticles(std::int64_t aCount, std::int64_t aLoopIdx);
  void startInterval(std::int32_t aInterval, std::int64_t aParticles);
  // Saves the run log where the run's files are written.
  void saveRunLogHere() const;
  bool stopRequestHonoured();
  // The particle list file of fActSimTime, under a temporary name until its interval is
  // complete: a list under its final name holds a whole interval.
  tParticleListFile particleListFile();
  // Gives the lists of the interval just completed their final names.
  void finishParticleLists();
  // Adds the estimator's lines to the run log before its last line.
  void addLogLinesBeforeLast(const std::vector<std::string>& aLines);

  tParticleManager& fManager;
  std::filesystem::path fOutputDir;
  std::vector<std::string> fLogFile;
  bool fverboseLog = false;
  std::int64_t fBatchLoopIdx = -1;  // the tag of the particles the current interval traces
  std::optional<tFootprintFigures> fLastFigures;
  std::vector<std::filesystem::path> fUnfinishedLists;  // final names of the interval's lists
  tSilentChannel fSilentChannel;
  tMessageChannel* fChannel;
  tLocalPassTracer fLocalTracer;
  tPassTracer* fTracer;
  tRunMonitor fOwnMonitor;
  tRunMonitor* fMonitor;
  std::int64_t fBatchSize = kDefaultBatchSize;
  std::int32_t fOutputInterval = 0;  // of the run under way, for the outputs' metadata
  bool fStoppedByUser = false;
  tRunStatistics fRunStatistics;
};

}  // namespace drovelin
