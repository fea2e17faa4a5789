#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "run/tRunProgress.h"
#include "transport/tTracingCounter.h"

namespace drovelin {

// Follows the work of a run as it goes and estimates the time it needs still. The run loop
// marks the run's shape and phases on its own thread; the parallel tracing counts particles,
// survivors and sub-steps into the meter's counter; any thread may ask where the run stands.
//
// The work is the tracing, measured in sub-steps, whose cost hardly varies, and not in passes:
// the passes of an interval after the first trace only the particles still travelling, often
// few. The time left is
//   - the particles still to trace: those of the interval under way, and in every later
//     interval the survivors of the one before, at the share that survived their interval so
//     far in this one (or the last one, before this one has traced any);
//   - times the sub-steps a particle has taken on average in the interval under way, at the
//     seconds per sub-step the tracing has taken so far;
//   - plus, for each particle still to release, the time a release has taken so far;
//   - plus the time spent otherwise between tracings (counting the arrivals, writing their
//     lists) per particle traced, for each particle still to trace;
//   - plus, for each interval whose outputs are still to be written, the time the last
//     outputs took: the first ones also pay for setting up the libraries that write them.
// Before the tracing has finished its first chunk of particles there is no estimate. The
// time before the first tracing, reading the fields, is left out of every rate.
class tRunProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit tRunProgressMeter(std::function<Clock::time_point()> aClock = &Clock::now);

  // The marks of the run loop, in this order: the run; for every interval its start with the
  // particles it traces and for every pass a release of particles (first interval only) and a
  // tracing; the outputs of the interval; the end.
  void startRun(std::int32_t aIntervals, std::int64_t aPasses, std::int64_t aParticlesRequested);
  void startInterval(std::int32_t aInterval, std::int64_t aParticles);  // 0-based
  void startRelease();
  void finishRelease(std::int64_t aParticlesReleased);  // so far, in all
  // The counter of the tracing of the pass (0-based) that starts now; emptied.
  tTracingCounter& startTracing(std::int64_t aPass);
  void finishTracing();
  void startOutput();
  void finishOutput();
  void finishRun();

  // Where the run stands now; safe on any thread.
  tRunProgress now() const;

 private:
  double secondsSince(Clock::time_point aStart, Clock::time_point aNow) const;
  std::optional<double> secondsLeft(Clock::time_point aNow, const tTracingCounts& aLive) const;

  const std::function<Clock::time_point()> fClock;
  mutable std::mutex fMutex;
  tTracingCounter fCounter;
  tRunProgress fShape;  // intervals, passes, the interval and pass, particles
  bool fRunning = false;
  bool fFinished = false;
  Clock::time_point fRunStart{};
  double fFinishedAfter = 0.0;          // s from the start to the end
  std::int64_t fIntervalParticles = 0;  // the particles the interval under way traces
  tTracingCounts fInterval;             // its finished tracings
  tTracingCounts fRun;                  // the finished tracings of the run
  double fLastSubStepsPerParticle = 0.0;
  double fLastSurvival = 0.0;
  bool fTracing = false;
  bool fTraced = false;
  Clock::time_point fFirstTracing{};
  Clock::time_point fPhaseStart{};
  double fTracingSeconds = 0.0;
  double fReleaseSeconds = 0.0;
  double fReleaseSecondsBeforeTracing = 0.0;
  bool fWritingOutput = false;
  double fOutputSeconds = 0.0;
  double fLastOutputSeconds = 0.0;
  std::int32_t fOutputsWritten = 0;
};

}  // namespace drovelin
