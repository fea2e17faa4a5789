// What a footprint of a given precision costs: the wall time each estimator needs until the
// flux footprint's total and its 80 % distance carry a standard error of at most 2 %. A pilot
// run of each case traces a sample of particles for one output interval, takes the errors of
// its figures from the spread of the particle groups, and scales its tracing time by the
// particles the 2 % need (errors fall as one over the root of the particles).
//
// Cases: the canyon demo model's street sensor (6-8 m) and a mast 7 m above its roofs (18-20 m),
// and a sensor 3-5 m high at the end of the 600 m fetch of the flat 300 x 80 x 30 model. The
// specified estimator's footprint is biased: its figure is what it costs, not a target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BenchModel.h"
#include "output/tFootprintEvidence.h"
#include "output/tFootprintFigures.h"
#include "platform/DateTime.h"
#include "transport/tFootprintSums.h"
#include "transport/tTouchdown.h"
#include "transport/u_tParticleManager.h"

namespace {

using namespace drovelin;

constexpr double kTracedSeconds = 600.0;  // one output interval of the demo project
constexpr double kTargetError = 0.02;
// The 80 % level's place among the fetch levels.
constexpr std::size_t kEighty = 4;

struct PrecisionCase {
  const char* folder;
  DemoModelOptions model;
  tDetector box;
};

const PrecisionCase kStreet{"drovelin_bench_precision_street", DemoModelOptions{},
                            tDetector{61, 63, 33, 35, 6, 8}};
const PrecisionCase kMast{"drovelin_bench_precision_mast", DemoModelOptions{},
                          tDetector{61, 63, 33, 35, 18, 20}};
const PrecisionCase kFlat{"drovelin_bench_precision_flat", benchFlatOptions(),
                          tDetector{560, 562, 79, 81, 3, 5}};

// The footprint sums of a pilot run, filled from its touchdowns as a run fills them.
class PilotSums final : public tTouchdownSink {
 public:
  explicit PilotSums(const TZDXFile& aHeader)
      : sums(aHeader.GridsI, aHeader.GridsJ, aHeader.GridsK) {}

  void touchdowns(std::span<const tTouchdown> aTouchdowns) override {
    for (const tTouchdown& touchdown : aTouchdowns) {
      sums.add(touchdown);
      if (touchdown.onEmitter) ++arrivals;
    }
  }

  tFootprintSums sums;
  std::int64_t arrivals = 0;
};

// The larger of the total's and the 80 % distance's relative error; nothing when the pilot
// gives no 80 % distance or no error for it.
std::optional<double> worstRelativeError(const tFootprintFigures& aFigures) {
  const std::optional<double> total = aFigures.relativeTotalError();
  if (!total || aFigures.statistics.fetches.size() <= kEighty) return std::nullopt;
  const std::optional<double> distance = aFigures.statistics.fetches[kEighty].distance;
  const std::optional<double> error = aFigures.fetchErrors[kEighty];
  if (!distance || !error || *distance <= 0.0) return std::nullopt;
  return std::max(*total, *error / *distance);
}

void timeToPrecision(benchmark::State& state, const PrecisionCase& aCase, tEstimator aEstimator) {
  const BenchModel model(aCase.folder, aCase.model);
  const TZDXFile& header = model.header();
  const auto particles = static_cast<std::int64_t>(state.range(0));
  const tHorizontalGrid grid(std::vector<double>(header.sizedx.begin(), header.sizedx.end()),
                             std::vector<double>(header.sizedy.begin(), header.sizedy.end()));
  double tracing = 0.0;
  std::optional<tFootprintFigures> figures;
  for (auto _ : state) {
    tParticleManager manager(aCase.box, header, 0.0001, particles);
    manager.setRandomSeed(20151223);
    manager.setEstimator(tEstimatorChoice{aEstimator});
    manager.setThreadCount(1);
    manager.loadResolvedFields();
    manager.fActSimTime = platform::encodeDateTime(2015, 6, 23, 14);
    PilotSums pilot(header);
    const auto begin = std::chrono::steady_clock::now();
    manager.releaseParticles(particles, 0);
    manager.traceParticlesParallel(0, particles, kTracedSeconds, std::nullopt, &pilot);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(elapsed.count());
    tracing += elapsed.count();
    pilot.sums.normalise(particles);
    figures = footprintFigures(
        grid, tFootprintEvidence::ofSums(pilot.sums, particles, pilot.arrivals, aEstimator),
        aCase.box, std::nullopt);
  }
  const double seconds = tracing / static_cast<double>(state.iterations());
  state.counters["us_per_particle"] = 1e6 * seconds / static_cast<double>(particles);
  state.counters["total"] = figures->statistics.total;
  if (figures->capturedShare) state.counters["captured_share"] = *figures->capturedShare;
  if (const std::optional<double> total = figures->relativeTotalError()) {
    state.counters["total_rel_err_pct"] = 100.0 * *total;
  }
  const std::optional<double> worst = worstRelativeError(*figures);
  if (!worst) {
    state.SetLabel("no 80 % distance inside the model: precision not reachable");
    return;
  }
  state.counters["d80_m"] = *figures->statistics.fetches[kEighty].distance;
  state.counters["d80_rel_err_pct"] =
      100.0 * *figures->fetchErrors[kEighty] / *figures->statistics.fetches[kEighty].distance;
  const double scale = (*worst / kTargetError) * (*worst / kTargetError);
  state.counters["particles_for_2pct"] = scale * static_cast<double>(particles);
  state.counters["seconds_to_2pct"] = scale * seconds;
}

void registerCases() {
  struct Named {
    const char* name;
    const PrecisionCase* precisionCase;
  };
  for (const Named named : {Named{"street", &kStreet}, Named{"mast", &kMast}, {"flat", &kFlat}}) {
    for (const tEstimator estimator : kEstimators) {
      const std::string name =
          std::string("timeToPrecision/") + named.name + "/" + std::string(nameOf(estimator));
      benchmark::RegisterBenchmark(name.c_str(),
                                   [named, estimator](benchmark::State& state) {
                                     timeToPrecision(state, *named.precisionCase, estimator);
                                   })
          ->Arg(50000)
          ->Unit(benchmark::kSecond)
          ->UseManualTime()
          ->Iterations(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerCases();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
