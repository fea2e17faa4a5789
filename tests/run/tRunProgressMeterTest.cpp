#include "run/tRunProgressMeter.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "run/RunFixture.h"

namespace drovelin {
namespace {

using Clock = tRunProgressMeter::Clock;
using namespace std::chrono_literals;

// A clock the test moves by hand.
class FakeClock {
 public:
  Clock::time_point now() const { return Clock::time_point(fNow); }
  void advance(std::chrono::milliseconds aStep) { fNow += aStep; }
  std::function<Clock::time_point()> function() {
    return [this] { return now(); };
  }

 private:
  Clock::duration fNow{};
};

tTracingCounts counts(std::int64_t aParticles, std::int64_t aSurvivors, std::int64_t aSubSteps) {
  tTracingCounts c;
  c.particles = aParticles;
  c.survivors = aSurvivors;
  c.subSteps = aSubSteps;
  return c;
}

// The estimate from hand-made marks, on a run of two intervals of one pass of 1000 particles.
// The fields take 2 s to load, after which the tracing runs at 2 ms per sub-step, each particle
// taking 10 sub-steps and one in ten surviving its interval.
TEST(RunProgressMeter, EstimatesTheTimeLeftFromTheWorkDoneAndTheSurvivors) {
  FakeClock clock;
  tRunProgressMeter meter(clock.function());
  meter.startRun(2, 1, 1000);
  clock.advance(2000ms);
  meter.startInterval(0, 1000);
  meter.startRelease();
  meter.finishRelease(1000);
  tTracingCounter& counter = meter.startTracing(0);

  // Nothing traced yet: no estimate, and nothing done.
  tRunProgress progress = meter.now();
  EXPECT_FALSE(progress.secondsLeft);
  EXPECT_EQ(progress.shareDone, 0.0);
  EXPECT_EQ(progress.interval, 1);
  EXPECT_EQ(progress.pass, 1);
  EXPECT_DOUBLE_EQ(progress.secondsElapsed, 2.0);

  // Half of the first interval after 10 s of tracing: 500 particles to go in it and 100
  // survivors of all 1000 in the second, 600 of 10 sub-steps at 2 ms: 12 s.
  clock.advance(10000ms);
  counter.add(counts(500, 50, 5000));
  progress = meter.now();
  ASSERT_TRUE(progress.secondsLeft);
  EXPECT_NEAR(*progress.secondsLeft, 12.0, 1e-9);
  EXPECT_NEAR(progress.shareDone, 12.0 / 24.0, 1e-9);
  EXPECT_EQ(progress.particlesFinished, 450);

  // The first interval done, its outputs written in 1 s: the second interval's 100 survivors
  // at the same pace, and its outputs.
  clock.advance(10000ms);
  counter.add(counts(500, 50, 5000));
  meter.finishTracing();
  meter.startOutput();
  clock.advance(1000ms);
  meter.finishOutput();
  meter.startInterval(1, 100);
  progress = meter.now();
  ASSERT_TRUE(progress.secondsLeft);
  EXPECT_NEAR(*progress.secondsLeft, 100 * 10 * 0.002 + 1.0, 1e-9);
  EXPECT_EQ(progress.interval, 2);
  EXPECT_EQ(progress.particlesFinished, 900);

  meter.finishRun();
  progress = meter.now();
  EXPECT_EQ(progress.shareDone, 1.0);
  EXPECT_EQ(progress.secondsLeft, 0.0);
  EXPECT_DOUBLE_EQ(progress.secondsElapsed, 23.0);
}

// The CPU time the process has used: a clock that advances with the work done, and hardly with
// what else the machine is busy with.
Clock::time_point processCpuTime() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return Clock::time_point(std::chrono::seconds(time.tv_sec) +
                           std::chrono::nanoseconds(time.tv_nsec));
}

// How the estimates of one real run fared: those judged, those that missed, and the worst miss.
struct EstimateRecord {
  std::size_t judged = 0;
  std::size_t missed = 0;
  std::string worst;
};

// A real run of a few seconds of work, shaped like the demo: a low box over emitting ground,
// released in four passes, most particles arriving or leaving in the first of three intervals,
// the rest traced on as survivors. It is watched as the terminal and the window watch it, on
// the clock of the CPU time used (one thread, so no idle thread spins on it), so that the run's
// pace hangs as little as it can on what else the machine is busy with. From a fifth of the run
// on, an estimate holds when it lies within a quarter of the time the run then needed still;
// near the end, where a quarter of the time left shrinks below the one-off costs of a run's last
// steps, within 2 % of the whole run.
EstimateRecord estimatesOfARealRun() {
  test::RunModel model(test::uniformHeader(12, 12, 8), test::windOverEmittingGround,
                       tDetector{14.0, 18.0, 10.0, 14.0, 1.0, 3.0}, 300000);
  tRunMonitor monitor{tRunProgressMeter(processCpuTime), {}};
  tSimulationLoop loop(model.manager(), model.outputDir(), &model.channel, nullptr, &monitor);
  loop.setBatchSize(75000);
  model.manager().setThreadCount(1);

  std::vector<tRunProgress> samples;  // the watcher's alone until it has been joined
  std::atomic<bool> ended{false};
  std::thread watcher([&] {
    while (!ended.load()) {
      const tRunProgress progress = monitor.progress.now();
      if (progress.secondsLeft) samples.push_back(progress);
      std::this_thread::sleep_for(2ms);
    }
  });
  loop.startCalculation_batch(20, 60, true);
  ended.store(true);
  watcher.join();

  const double total = monitor.progress.now().secondsElapsed;
  EstimateRecord record;
  double worstExcess = 0.0;
  for (const tRunProgress& sample : samples) {
    if (sample.secondsElapsed < 0.2 * total) continue;
    const double actual = total - sample.secondsElapsed;
    const double excess = std::abs(*sample.secondsLeft - actual) - (0.25 * actual + 0.02 * total);
    ++record.judged;
    if (excess <= 0.0) continue;
    ++record.missed;
    if (excess > worstExcess) {
      worstExcess = excess;
      record.worst = fmt::format("{:.3f} s left estimated at {:.3f} s of {:.3f} s: {}",
                                 *sample.secondsLeft, sample.secondsElapsed, total, sample.text());
    }
  }
  return record;
}

// Four estimates in five must hold. On a machine shared with other work the pace of the tracing
// itself may change for a while, which no estimate can foresee (it has, for a whole pass, on a
// build machine), so the run is tried up to three times; a systematically wrong estimate, such as
// one that counts every pass alike, misses most estimates in every try.
TEST(RunProgressMeter, TheEstimatesOfARealRunHoldFromAFifthOfTheRunOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an instrumented run's pace says nothing about the estimates of a real one";
#endif
  constexpr int kTries = 3;
  EstimateRecord record;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    record = estimatesOfARealRun();
    ASSERT_GT(record.judged, 20u) << "too few estimates to judge";
    if (5 * record.missed <= record.judged) return;
    std::cout << "try " << attempt << ": " << record.missed << " of " << record.judged
              << " estimates missed, the worst " << record.worst << '\n';
  }
  ADD_FAILURE() << "in each of " << kTries << " runs more than one estimate in five missed";
}

}  // namespace
}  // namespace drovelin
