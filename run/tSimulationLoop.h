#pragma once

#include <cstdint>
#include <string>

#include "output/tParticleListFile.h"
#include "platform/DateTime.h"
#include "run/tLocalPassTracer.h"
#include "run/tMessageChannel.h"
#include "run/tPassTracer.h"
#include "run/tRunMonitor.h"
#include "transport/tRunLoops.h"

namespace drovelin {

class TZDXFile;
class tParticleManager;

// What a run spent its effort on, for the closing statistics and the benchmarks.
struct tRunStatistics {
  std::int64_t subSteps = 0;
  double tracingSeconds = 0.0;        // wall time of the parallel tracing
  double outputSeconds = 0.0;         // wall time of accumulating and writing every output
  std::int64_t particlesAgedOut = 0;  // by the reflecting estimator, known at the run's end
};

// The run loops over a manager: the fields are loaded once, then the loop walks backwards in
// time through the output intervals, releases the particles in passes, traces them, accumulates
// their arrivals, writes the particle lists, and at the end of every interval the footprint
// outputs and a line of the run log. Messages and progress go to the channel, which may also
// ask the run to stop between passes. Where the particles live is the tracer's business: in
// this process unless another tracer is given. The loop attaches itself to its manager for as
// long as it lives, so the manager's operations of the same names start it.
class tSimulationLoop final : public tRunLoops {
 public:
  static constexpr std::int64_t kDefaultBatchSize = 1000000;

  // The manager, and a tracer given, must outlive the loop; nullptr as the channel discards the
  // messages. The loop keeps the monitor, when given, up to date with its progress and the files
  // it writes.
  explicit tSimulationLoop(tParticleManager& aManager, tMessageChannel* aChannel = nullptr,
                           tPassTracer* aTracer = nullptr, tRunMonitor* aMonitor = nullptr);
  ~tSimulationLoop() override;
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

  // The batched main loop: releases exactly fPartToTrace particles in passes of at most
  // batchSize(), traces every particle once per output interval and writes the outputs.
  // Returns fTotalParticlesInTarget. An output interval below 1 s or a negative duration is
  // rejected with std::invalid_argument before anything is written.
  std::int64_t startCalculation_batch(std::int32_t outputInterval, std::int32_t duration,
                                      bool verboseLog) override;
  // The unbatched loop: all particles at once, traced in one pass per interval, never removed.
  std::int64_t startCalculation(std::int32_t outputInterval, std::int32_t duration,
                                bool verboseLog) override;

  // The outputs of the interval that ends at the manager's fActSimTime: footprints from the
  // sums, the text output and, with fverboseLog, the footprint model data pair aFileName +
  // ".ZDX" / ".ZDT". Errors pass as platform::IoError.
  void writeOutput(const std::string& aFileName) override;

  // Whether the last run ended early because the channel asked it to stop.
  bool stoppedByUser() const { return fStoppedByUser; }
  const tRunStatistics& runStatistics() const { return fRunStatistics; }

 private:
  void startRun(bool verboseLog, platform::TDateTime aStart, std::int32_t aIntervals,
                std::int64_t aPasses);
  void loadFieldsWithMessages();
  void tracePass(std::int64_t aPass, std::int64_t aFirstIdx, std::int64_t aEndIdx,
                 std::int32_t outputInterval, bool inBatch);
  void recordArrivals();
  void finishInterval(std::int32_t outputInterval);
  std::int64_t finishRun();
  // Releases aCount particles through the tracer; returns those this process released.
  std::int64_t releaseParticles(std::int64_t aCount, std::int64_t aLoopIdx);
  void startInterval(std::int32_t aInterval, std::int64_t aParticles);
  // Saves the run log where the run's files are written.
  void saveRunLogHere() const;
  bool stopRequestHonoured();
  // The particle list file of fActSimTime, recorded as written by this run.
  tParticleListFile particleListFile();
  bool reflecting() const;

  tParticleManager& fManager;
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
