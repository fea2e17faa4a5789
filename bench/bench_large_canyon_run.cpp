// Whole runs on large canyon models, as users' models of a few hundred metres of city are: the
// canyon preset on 300 x 300 x 30 cells (2.7 million, 600 m square) and on 500 x 500 x 50 cells
// (12.5 million), a sensor 18 to 20 m above the ground among the blocks, traced on one thread
// with each estimator (200,000 particles specified, 50,000 reflecting, two output intervals,
// every output written). Reports per run the sub-step time per thread, how the wall time splits
// into reading the fields, tracing and writing the outputs, the peak memory of the run, and the
// bytes the run's state holds per cell (fields and footprint sums) and per particle.
// Each model takes a minute or more to write and to run; none of this belongs in a test run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "BenchModel.h"
#include "ProcessMemory.h"
#include "platform/DateTime.h"
#include "run/tRunStartTime.h"
#include "run/tSimulationLoop.h"
#include "transport/tParticle.h"
#include "transport/u_tParticleManager.h"

namespace {

using namespace drovelin;

constexpr std::int32_t kOutputInterval = 600;
constexpr std::int32_t kDuration = 1200;
// x 509 to 511 m, y 285 to 287 m: a street between blocks, a few blocks upwind of the eastern
// edge, where the footprint stays inside the 600 m model.
constexpr tDetector kSensor{509.0, 511.0, 285.0, 287.0, 18.0, 20.0};

// One model per grid size, written once for all the runs on it.
const BenchModel& canyonModel(int aColumns) {
  static std::map<int, std::unique_ptr<BenchModel>> models;
  std::unique_ptr<BenchModel>& model = models[aColumns];
  if (!model) {
    DemoModelOptions options;
    options.gridsI = aColumns;
    options.gridsJ = aColumns;
    options.gridsK = aColumns / 10;
    model = std::make_unique<BenchModel>("drovelin_bench_large_canyon_" + std::to_string(aColumns),
                                         options);
  }
  return *model;
}

std::filesystem::path freshOutputDir(const BenchModel& aModel) {
  const std::filesystem::path dir = aModel.root() / "trajectory";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Arguments: the model's columns along x and y (its layers a tenth of that), and the estimator
// (0 specified, 1 reflecting).
void largeCanyonRun(benchmark::State& state) {
  const auto columns = static_cast<int>(state.range(0));
  const tEstimator estimator = state.range(1) == 0 ? tEstimator::Specified : tEstimator::Reflecting;
  const std::int64_t particles = estimator == tEstimator::Specified ? 200000 : 50000;
  const BenchModel& model = canyonModel(columns);
  const double cells =
      static_cast<double>(model.header().GridsI) * model.header().GridsJ * model.header().GridsK;
  tRunStatistics totals;
  double wall = 0.0;
  double peak = 0.0;
  double stateBytes = 0.0;
  for (auto _ : state) {
    const std::filesystem::path outputDir = freshOutputDir(model);
    const double heldBefore = restartPeakMemory();
    tParticleManager manager(kSensor, model.header(), 0.0001, particles);
    manager.setRandomSeed(20150623);
    manager.setThreadCount(1);
    manager.setEstimator({estimator});
    tSimulationLoop loop(manager, outputDir);
    setRunStartTime(platform::now());
    const auto begin = std::chrono::steady_clock::now();
    loop.startCalculation_batch(kOutputInterval, kDuration, true);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(elapsed.count());
    wall += elapsed.count();
    totals.tracingSeconds += loop.runStatistics().tracingSeconds;
    totals.outputSeconds += loop.runStatistics().outputSeconds;
    totals.subSteps += loop.runStatistics().subSteps;
    peak = std::max(peak, statusMiB("VmHWM") - heldBefore);
    stateBytes =
        static_cast<double>(manager.fields().bytesHeld() + manager.footprint().bytesHeld());
  }
  const auto perRun = [&](double aTotal) {
    return aTotal / static_cast<double>(state.iterations());
  };
  // Reading the fields, releasing the particles and what else is neither tracing nor writing.
  const double reading = wall - totals.tracingSeconds - totals.outputSeconds;
  state.counters["substep_ns"] = 1e9 * totals.tracingSeconds / static_cast<double>(totals.subSteps);
  state.counters["tracing_s"] = perRun(totals.tracingSeconds);
  state.counters["reading_and_rest_s"] = perRun(reading);
  state.counters["writing_s"] = perRun(totals.outputSeconds);
  state.counters["fixed_share_pct"] = 100.0 * (reading + totals.outputSeconds) / wall;
  state.counters["peak_MiB"] = peak;
  state.counters["state_bytes_per_cell"] = stateBytes / cells;
  state.counters["bytes_per_particle"] = sizeof(tParticle);
  state.counters["cells"] = cells;
}

BENCHMARK(largeCanyonRun)
    ->ArgNames({"columns", "reflecting"})
    ->ArgsProduct({{300, 500}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
