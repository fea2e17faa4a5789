// A whole run as the run control starts it: a million particles over two output intervals on the
// canyon demo model (100 x 100 x 30 cells), with every output written. Reports the wall time,
// how it divides between tracing and writing outputs, the peak memory of a run in a fresh process
// and the most memory any run added to what the process held. A second benchmark times
// what the run spends on its footprint arrays alone: allocating and zeroing them, making the
// footprints of two intervals and clearing them at the end, as a share of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchModel.h"
#include "ProcessMemory.h"
#include "platform/DateTime.h"
#include "run/tRunStartTime.h"
#include "run/tSimulationLoop.h"
#include "transport/tFootprintSums.h"
#include "transport/u_tParticleManager.h"

namespace {

using namespace drovelin;

constexpr std::int64_t kParticles = 1000000;
constexpr std::int32_t kOutputInterval = 600;
constexpr std::int32_t kDuration = 1200;

// In a street near the middle of the domain, a few metres above the ground: about a fifth of
// the particles come down on the emitting street surfaces.
constexpr tDetector kStreetDetector{86.0, 94.0, 96.0, 104.0, 2.0, 6.0};

// The median wall time of the runs measured so far, for the footprint arrays' share.
double gRunSeconds = 0.0;
// The peak of the first run, that of a run in a fresh process as drovelin-cli makes it; later runs
// hold the libraries and caches the first one loaded.
double gFreshProcessPeakMiB = 0.0;

class CanyonModel {
 public:
  CanyonModel() : fModel("drovelin_bench_canyon_run") {}

  const TZDXFile& header() const { return fModel.header(); }
  // An empty output folder: particle lists append to files of the same name.
  std::filesystem::path freshOutputDir() const {
    const std::filesystem::path dir = fModel.root() / "trajectory";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  BenchModel fModel;
};

void canyonRun(benchmark::State& state) {
  static const CanyonModel model;
  double tracing = 0.0;
  double output = 0.0;
  double wall = 0.0;
  std::int64_t subSteps = 0;
  std::int64_t arrivals = 0;
  double added = 0.0;
  for (auto _ : state) {
    const std::filesystem::path outputDir = model.freshOutputDir();
    const double heldBefore = restartPeakMemory();
    tParticleManager manager(kStreetDetector, model.header(), 0.0001, kParticles);
    manager.setRandomSeed(20150623);
    tSimulationLoop loop(manager, outputDir);
    setRunStartTime(platform::now());
    const auto begin = std::chrono::steady_clock::now();
    arrivals += loop.startCalculation_batch(kOutputInterval, kDuration, true);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(elapsed.count());
    wall += elapsed.count();
    tracing += loop.runStatistics().tracingSeconds;
    output += loop.runStatistics().outputSeconds;
    subSteps += loop.runStatistics().subSteps;
    const double peak = statusMiB("VmHWM");
    if (gFreshProcessPeakMiB == 0.0) gFreshProcessPeakMiB = peak;
    added = std::max(added, peak - heldBefore);
  }
  const auto perRun = [&](double aTotal) {
    return aTotal / static_cast<double>(state.iterations());
  };
  state.counters["tracing_s"] = perRun(tracing);
  state.counters["output_s"] = perRun(output);
  state.counters["output_share_pct"] = 100.0 * output / wall;
  state.counters["other_s"] = perRun(wall - tracing - output);
  state.counters["substeps"] = perRun(static_cast<double>(subSteps));
  state.counters["arrivals"] = perRun(static_cast<double>(arrivals));
  state.counters["peak_MiB"] = gFreshProcessPeakMiB;
  state.counters["run_added_MiB"] = added;
  gRunSeconds = wall / static_cast<double>(state.iterations());
}

void footprintArrays(benchmark::State& state) {
  static const CanyonModel model;
  const TZDXFile& header = model.header();
  tParticleList stillTraced;
  double total = 0.0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    tFootprintSums sums(header.GridsI, header.GridsJ, header.GridsK);
    for (int interval = 0; interval < 2; ++interval) {
      // The arrivals of a run land on the street cells of the ground layer.
      for (std::int32_t i = 10; i < 90; i += 3) {
        for (std::int32_t j = 10; j < 90; ++j)
          sums.add(tFootprintSums::tContribution{{i, j, 0}, 1.0, 1.0});
      }
      sums.normalise(kParticles);
      sums.countPositions(stillTraced);
    }
    sums.clear();
    benchmark::DoNotOptimize(sums);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(elapsed.count());
    total += elapsed.count();
  }
  if (gRunSeconds > 0.0) {
    state.counters["share_of_run_pct"] =
        100.0 * total / static_cast<double>(state.iterations()) / gRunSeconds;
  }
}

BENCHMARK(canyonRun)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                          return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max", [](const std::vector<double>& v) {
      return *std::max_element(v.begin(), v.end());
    });
BENCHMARK(footprintArrays)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
