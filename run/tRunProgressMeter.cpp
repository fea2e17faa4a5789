/*
 * Times the phases of a run and counts its traced particles to estimate the time left. The run
 * loop calls startRun, then per interval startInterval, with startRelease and finishRelease,
 * startTracing and finishTracing per pass, and startOutput and finishOutput, and ends with
 * finishRun. now() may be called from any thread; every member that reads or changes state holds
 * the one mutex. The estimate projects the sub-steps still to come from the pace seen so far, and
 * adds release and output time.
 */
#include "run/tRunProgressMeter.h"

#include <algorithm>
#include <cmath>

namespace drovelin {

namespace {

// Adds particles, survivors and sub-steps field by field.
tTracingCounts operator+(const tTracingCounts& a, const tTracingCounts& b) {
  return {a.particles + b.particles, a.survivors + b.survivors, a.subSteps + b.subSteps};
}

// Every caller checks that aWhole is above zero first.
double ratio(std::int64_t aPart, std::int64_t aWhole) {
  return static_cast<double>(aPart) / static_cast<double>(aWhole);
}

// The particles of aLater intervals that each trace the survivors of the one before, when
// aParticles start from now and a share aSurvival of them survives each interval.
double survivorsOfLaterIntervals(double aParticles, double aSurvival, std::int32_t aLater) {
  // The sum aParticles times (s + s^2 + ... + s^aLater) for survival s: 1000 particles, s = 0.5
  // and two later intervals give 500 + 250 = 750.
  if (aLater <= 0) return 0.0;
  // With full survival every later interval traces all of them, and the series formula would
  // divide by zero.
  if (aSurvival >= 1.0) return aParticles * aLater;
  return aParticles * aSurvival * (1.0 - std::pow(aSurvival, aLater)) / (1.0 - aSurvival);
}

}  // namespace

tRunProgressMeter::tRunProgressMeter(std::function<Clock::time_point()> aClock)
    : fClock(std::move(aClock)) {}

void tRunProgressMeter::startRun(std::int32_t aIntervals, std::int64_t aPasses,
                                 std::int64_t aParticlesRequested) {
  std::lock_guard lock(fMutex);
  // The shape is cleared so that an earlier run's interval, pass and release counts do not show.
  fShape = {};
  fShape.intervals = aIntervals;
  fShape.passes = static_cast<std::int32_t>(aPasses);
  fShape.particlesRequested = aParticlesRequested;
  fRunning = true;
  fFinished = false;
  fRunStart = fClock();
  fInterval = {};
  fRun = {};
  fTraced = false;
  fTracingSeconds = 0.0;
  fReleaseSeconds = 0.0;
  fReleaseSecondsBeforeTracing = 0.0;
  fOutputSeconds = 0.0;
  fLastOutputSeconds = 0.0;
  fOutputsWritten = 0;
}

void tRunProgressMeter::startInterval(std::int32_t aInterval, std::int64_t aParticles) {
  std::lock_guard lock(fMutex);
  // The pace of the interval just ended is kept before its counts are cleared; an interval that
  // traced nothing leaves the previous pace in place.
  if (fInterval.particles > 0) {
    fLastSubStepsPerParticle = ratio(fInterval.subSteps, fInterval.particles);
    fLastSurvival = ratio(fInterval.survivors, fInterval.particles);
  }
  // The loop counts intervals from 0; the shape shows them from 1.
  fShape.interval = aInterval + 1;
  fShape.pass = 0;
  fIntervalParticles = aParticles;
  fInterval = {};
}

void tRunProgressMeter::startRelease() {
  std::lock_guard lock(fMutex);
  fPhaseStart = fClock();
}

void tRunProgressMeter::finishRelease(std::int64_t aParticlesReleased) {
  std::lock_guard lock(fMutex);
  const double seconds = secondsSince(fPhaseStart, fClock());
  fReleaseSeconds += seconds;
  // Release time before the first tracing is set apart, because the "other" time is measured only
  // from the first tracing.
  if (!fTraced) fReleaseSecondsBeforeTracing += seconds;
  fShape.particlesReleased = aParticlesReleased;
}

tTracingCounter& tRunProgressMeter::startTracing(std::int64_t aPass) {
  std::lock_guard lock(fMutex);
  fShape.pass = static_cast<std::int32_t>(aPass + 1);
  fCounter.reset();
  fPhaseStart = fClock();
  // The first tracing of the run marks the start of the span that secondsLeft splits into phases.
  if (!fTraced) fFirstTracing = fPhaseStart;
  fTraced = true;
  fTracing = true;
  return fCounter;
}

void tRunProgressMeter::finishTracing() {
  std::lock_guard lock(fMutex);
  // The counter's totals for the pass go into both the interval's and the run's counts.
  const tTracingCounts traced = fCounter.counts();
  fInterval = fInterval + traced;
  fRun = fRun + traced;
  fTracingSeconds += secondsSince(fPhaseStart, fClock());
  fTracing = false;
}

void tRunProgressMeter::startOutput() {
  std::lock_guard lock(fMutex);
  fPhaseStart = fClock();
  fWritingOutput = true;
}

void tRunProgressMeter::finishOutput() {
  std::lock_guard lock(fMutex);
  // Only the latest output's duration predicts each output still to come.
  fLastOutputSeconds = secondsSince(fPhaseStart, fClock());
  fOutputSeconds += fLastOutputSeconds;
  ++fOutputsWritten;
  fWritingOutput = false;
}

void tRunProgressMeter::finishRun() {
  std::lock_guard lock(fMutex);
  fRunning = false;
  fFinished = true;
  fFinishedAfter = secondsSince(fRunStart, fClock());
}

double tRunProgressMeter::secondsSince(Clock::time_point aStart, Clock::time_point aNow) const {
  return std::chrono::duration<double>(aNow - aStart).count();
}

tRunProgress tRunProgressMeter::now() const {
  std::lock_guard lock(fMutex);
  tRunProgress progress = fShape;
  // Before any startRun, now() returns only the zeroed shape.
  if (!fRunning && !fFinished) return progress;
  const Clock::time_point now = fClock();
  // Counts of the pass under way are added so that progress moves during tracing.
  const tTracingCounts live = fTracing ? fCounter.counts() : tTracingCounts{};
  const tTracingCounts run = fRun + live;
  // Finished particles are those traced less those still surviving.
  progress.particlesFinished = run.particles - run.survivors;
  if (fFinished) {
    progress.secondsElapsed = fFinishedAfter;
    progress.secondsLeft = 0.0;
    progress.shareDone = 1.0;
    return progress;
  }
  progress.secondsElapsed = secondsSince(fRunStart, now);
  progress.secondsLeft = secondsLeft(now, live);
  if (progress.secondsLeft) {
    const double total = progress.secondsElapsed + *progress.secondsLeft;
    progress.shareDone = total > 0.0 ? progress.secondsElapsed / total : 0.0;
  }
  return progress;
}

std::optional<double> tRunProgressMeter::secondsLeft(Clock::time_point aNow,
                                                     const tTracingCounts& aLive) const {
  const tTracingCounts run = fRun + aLive;
  // Without a traced particle there is no pace, so there is no estimate and the share stays at 0.
  if (run.particles == 0) return std::nullopt;
  const tTracingCounts interval = fInterval + aLive;
  // Before any particle of this interval, the previous interval's pace stands in.
  const bool seen = interval.particles > 0;
  const double subStepsPerParticle =
      seen ? ratio(interval.subSteps, interval.particles) : fLastSubStepsPerParticle;
  const double survival = seen ? ratio(interval.survivors, interval.particles) : fLastSurvival;
  // Untraced particles of this interval plus the survivors later intervals trace: 1000 per
  // interval, 400 traced, survival 0.5 and two later intervals give 600 + 750 = 1350.
  const double particlesLeft =
      static_cast<double>(std::max<std::int64_t>(fIntervalParticles - interval.particles, 0)) +
      survivorsOfLaterIntervals(static_cast<double>(fIntervalParticles), survival,
                                fShape.intervals - fShape.interval);

  const double tracingSeconds =
      fTracingSeconds + (fTracing ? secondsSince(fPhaseStart, aNow) : 0.0);
  const double outputSeconds =
      fOutputSeconds + (fWritingOutput ? secondsSince(fPhaseStart, aNow) : 0.0);
  const double releaseSecondsSinceTracing = fReleaseSeconds - fReleaseSecondsBeforeTracing;
  // Time since the first tracing that was spent neither tracing, writing output nor releasing,
  // held at zero or above and spread over the particles traced.
  const double otherSeconds = std::max(secondsSince(fFirstTracing, aNow) - tracingSeconds -
                                           outputSeconds - releaseSecondsSinceTracing,
                                       0.0);
  // Zero before any sub-step, so the tracing part of the estimate is zero until one is counted.
  const double secondsPerSubStep = run.subSteps > 0 ? tracingSeconds / run.subSteps : 0.0;
  const double otherSecondsPerParticle = otherSeconds / static_cast<double>(run.particles);
  const double secondsPerRelease =
      fShape.particlesReleased > 0 ? fReleaseSeconds / fShape.particlesReleased : 0.0;
  // Three parts: the particles left at their per-particle cost, the particles not yet released at
  // the release pace, and the outputs not yet written at the latest output's duration. For
  // example, 1350 particles at 20 sub-steps of 0.0001 s each and no other time give 2.7 s.
  return particlesLeft * (subStepsPerParticle * secondsPerSubStep + otherSecondsPerParticle) +
         static_cast<double>(fShape.particlesRequested - fShape.particlesReleased) *
             secondsPerRelease +
         (fShape.intervals - fOutputsWritten) * fLastOutputSeconds;
}

}  // namespace drovelin
