// The particle step is where a run spends its time: this measures it per particle sub-step, at
// one and two threads, on the canyon demo model (100 x 100 x 30 cells of 2 m) and on a flat
// surface layer of 300 x 80 x 30 cells with 2 m columns; and the release of particles, which a
// run does a million at a time. The counters also state the memory a run needs per particle and
// per cell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "BenchModel.h"
#include "platform/DateTime.h"
#include "transport/tFootprintSums.h"
#include "transport/u_tParticleManager.h"

namespace {

using namespace drovelin;

constexpr int kParticles = 20000;
// Per benchmark iteration: a whole output interval, as a run traces it. A particle's first
// seconds near the sensor find the fields it samples in the caches; over an interval it travels
// hundreds of metres and meets new cells all the time, so a shorter trace would report a sub-step
// that no run sees (on the flat model 98 ns over 10 s against 180 ns over 600 s).
constexpr double kTracedSeconds = 600.0;

// CPU seconds of all the process's threads.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A model, a manager with its fields loaded and particles that have already travelled for a
// while, so the timed steps are ordinary ones rather than first steps.
class Scene {
 public:
  Scene(const std::string& aName, const DemoModelOptions& aModel, const tDetector& aBox)
      : fModel(aName, aModel) {
    fManager = std::make_unique<tParticleManager>(aBox, fModel.header(), 0.0001, kParticles);
    fManager->setRandomSeed(1);
    fManager->loadResolvedFields();
    fManager->fActSimTime = platform::encodeDateTime(2015, 6, 23, 14);
    fManager->releaseParticles(kParticles, 0);
    fManager->traceParticlesParallel(0, kParticles, 1.0, std::nullopt);
    fReleased = fManager->fParticleList;
  }

  struct Trace {
    std::int64_t subSteps;
    double wallSeconds;
    double cpuSeconds;  // of all threads: on a busy machine the better measure of the work
  };
  // Traces the prepared particles once. Never inlined: scripts/profile-step.sh counts the events
  // of this call alone.
  [[gnu::noinline]] Trace traceOnce(int aThreads) {
    fManager->fParticleList = fReleased;
    fManager->fTotalParticlesInTarget = 0;
    fManager->setThreadCount(aThreads);
    const double cpuBegin = processCpuSeconds();
    const auto begin = std::chrono::steady_clock::now();
    const std::int64_t subSteps =
        fManager->traceParticlesParallel(0, kParticles, kTracedSeconds, std::nullopt);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    return {subSteps, elapsed.count(), processCpuSeconds() - cpuBegin};
  }

  tParticleManager& manager() { return *fManager; }

 private:
  BenchModel fModel;
  std::unique_ptr<tParticleManager> fManager;
  tParticleList fReleased;
};

Scene& canyon() {
  // Above the roofs near the middle of the 200 m x 200 m domain.
  static Scene scene("drovelin_bench_step_canyon", benchCanyonOptions(),
                     tDetector{96.0, 104.0, 96.0, 104.0, 14.0, 18.0});
  return scene;
}

Scene& flat() {
  // A sensor 3 to 5 m high near the downwind end of the 600 m fetch.
  static Scene scene("drovelin_bench_step_flat", benchFlatOptions(),
                     tDetector{560.0, 562.0, 79.0, 81.0, 3.0, 5.0});
  return scene;
}

// Bytes a run holds per cell: the field store's record, object code, class and open-neighbour
// mask, and the eleven footprint arrays.
constexpr double kFieldBytesPerCell =
    sizeof(tCellRecord) + sizeof(std::int64_t) + sizeof(std::uint8_t) + sizeof(std::uint32_t);
constexpr double kFootprintBytesPerCell = 11 * sizeof(double);

void particleSubStep(benchmark::State& state, Scene& (*aScene)()) {
  const int threads = static_cast<int>(state.range(0));
  Scene& scene = aScene();
  std::int64_t subSteps = 0;
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;
  for (auto _ : state) {
    const Scene::Trace trace = scene.traceOnce(threads);
    state.SetIterationTime(trace.wallSeconds);
    subSteps += trace.subSteps;
    wallSeconds += trace.wallSeconds;
    cpuSeconds += trace.cpuSeconds;
  }
  const double nanosecondsPerSubStep = wallSeconds * 1e9 / static_cast<double>(subSteps);
  state.counters["ns_per_substep"] = nanosecondsPerSubStep;
  state.counters["ns_per_substep_per_thread"] = nanosecondsPerSubStep * threads;
  state.counters["cpu_ns_per_substep"] = cpuSeconds * 1e9 / static_cast<double>(subSteps);
  state.counters["substeps_per_iteration"] =
      static_cast<double>(subSteps) / static_cast<double>(state.iterations());
  state.counters["substeps_per_s"] =
      benchmark::Counter(static_cast<double>(subSteps), benchmark::Counter::kIsRate);
  state.counters["bytes_per_particle"] = sizeof(tParticle);
  state.counters["field_bytes_per_cell"] = kFieldBytesPerCell;
  state.counters["footprint_bytes_per_cell"] = kFootprintBytesPerCell;
}

// A pass's release: a million particles appended to an empty list. With fresh memory, as in a
// run's first pass, the cost includes the operating system's first touch of a quarter of a
// gigabyte; with the list's memory reused it is the construction alone.
void particleRelease(benchmark::State& state, bool aFreshMemory) {
  constexpr std::int64_t kReleased = 1000000;
  const int threads = static_cast<int>(state.range(0));
  tParticleManager& manager = canyon().manager();
  manager.setThreadCount(threads);
  for (auto _ : state) {
    if (aFreshMemory) {
      manager.fParticleList = tParticleList();
    } else {
      manager.fParticleList.clear();
    }
    manager.fTotalEmittedParticles = 0;
    const auto begin = std::chrono::steady_clock::now();
    manager.releaseParticles(kReleased, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(elapsed.count());
  }
  state.counters["ns_per_particle"] = benchmark::Counter(
      static_cast<double>(kReleased),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(particleSubStep, canyon, canyon)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(particleSubStep, flat, flat)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(particleRelease, reused_memory, false)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(particleRelease, fresh_memory, true)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
