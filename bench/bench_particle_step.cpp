// The particle step is where a run spends its time: this measures it on the canyon demo model
// (100 x 100 x 30 cells), per particle sub-step, at one and two threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchCanyonModel.h"
#include "platform/DateTime.h"
#include "transport/u_tParticleManager.h"

namespace {

using namespace drovelin;

constexpr int kParticles = 20000;
constexpr double kTracedSeconds = 2.0;  // per benchmark iteration

// CPU seconds of all the process's threads.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The demo model, a manager with its fields loaded and particles that have already travelled
// for a while, so the timed steps are ordinary ones rather than first steps.
class CanyonScene {
 public:
  CanyonScene() : fModel("drovelin_bench_particle_step") {
    // Above the roofs near the middle of the 200 m x 200 m domain.
    const tDetector box{96.0, 104.0, 96.0, 104.0, 14.0, 18.0};
    fManager = std::make_unique<tParticleManager>(box, fModel.header(), fModel.root().string(),
                                                  0.0001, kParticles);
    fManager->setRandomSeed(1);
    fManager->sizeFieldArrays();
    fManager->loadResolvedFields();
    const platform::TDateTime start = platform::encodeDateTime(2015, 6, 23, 14);
    for (int n = 0; n < kParticles; ++n) {
      fManager->fParticleList.emplace_back(box, false, fModel.header(), start,
                                           fManager->particleRandomStream(n));
    }
    fManager->traceParticlesParallel(0, kParticles, 1.0, false);
    fReleased = fManager->fParticleList;
  }

  struct Trace {
    std::int64_t subSteps;
    double wallSeconds;
    double cpuSeconds;  // of all threads: on a busy machine the better measure of the work
  };
  // Traces the prepared particles once.
  Trace traceOnce(int aThreads) {
    fManager->fParticleList = fReleased;
    fManager->fTotalParticlesInTarget = 0;
    fManager->setThreadCount(aThreads);
    const double cpuBegin = processCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    const std::int64_t subSteps =
        fManager->traceParticlesParallel(0, kParticles, kTracedSeconds, false);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    return {subSteps, elapsed.count(), processCpuSeconds() - cpuBegin};
  }

 private:
  BenchCanyonModel fModel;
  std::unique_ptr<tParticleManager> fManager;
  std::vector<tParticle> fReleased;
};

CanyonScene& scene() {
  static CanyonScene instance;
  return instance;
}

void particleSubStep(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  CanyonScene& canyon = scene();
  std::int64_t subSteps = 0;
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;
  for (auto _ : state) {
    const CanyonScene::Trace trace = canyon.traceOnce(threads);
    state.SetIterationTime(trace.wallSeconds);
    subSteps += trace.subSteps;
    wallSeconds += trace.wallSeconds;
    cpuSeconds += trace.cpuSeconds;
  }
  const double nanosecondsPerSubStep = wallSeconds * 1e9 / static_cast<double>(subSteps);
  state.counters["ns_per_substep"] = nanosecondsPerSubStep;
  state.counters["ns_per_substep_per_core"] = nanosecondsPerSubStep * threads;
  state.counters["cpu_ns_per_substep"] = cpuSeconds * 1e9 / static_cast<double>(subSteps);
  state.counters["substeps_per_s"] =
      benchmark::Counter(static_cast<double>(subSteps), benchmark::Counter::kIsRate);
  state.counters["bytes_per_particle"] = sizeof(tParticle);
  state.counters["field_bytes_per_cell"] = sizeof(tCellSample) + sizeof(std::uint8_t);
}

BENCHMARK(particleSubStep)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
