// A run of a million particles can bring hundreds of thousands of them down in one pass, and the
// pass lists every arrival with 19 fields, eleven of them reals with 17 decimals. These measure
// one list of a million arrivals: formatted in memory on one thread, and written to a new file
// with the records formatted on one and on two threads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "output/tParticleListFile.h"
#include "platform/DateTime.h"

namespace {

using namespace drovelin;

constexpr std::int64_t kArrivals = 1000000;

// Arrivals with the spread of values a canyon run gives: positions of up to a few hundred metres,
// vertical velocities of either sign, travel times of seconds to minutes.
tParticleList arrivals() {
  TZDXFile header;
  header.GridsI = header.GridsJ = 100;
  header.GridsK = 30;
  header.sizedx.assign(100, 2.0f);
  header.sizedy.assign(100, 2.0f);
  header.sizedz.assign(30, 2.0f);
  const platform::TDateTime start = platform::encodeDateTime(2015, 6, 23, 14);
  std::mt19937_64 generator(7);
  std::uniform_real_distribution<double> metres(0.0, 200.0);
  std::uniform_real_distribution<double> velocity(-0.8, 0.8);
  std::uniform_int_distribution<std::int64_t> milliseconds(100, 600000);

  tParticleList particles;
  particles.reserve(kArrivals);
  for (std::int64_t n = 0; n < kArrivals; ++n) {
    tParticle& p = particles.emplace_back(43, 48, 1, false, header, start, tRandomStream(7, n));
    p.fTravelDistance = metres(generator) * 3.0;
    p.fTimeUntilHit = platform::incMilliSecond(start, -milliseconds(generator));
    p.fWEmitter = velocity(generator);
    p.fWDetector = velocity(generator);
    p.fTargetPosMeter = {metres(generator), metres(generator), metres(generator) / 20.0};
    p.fTargetPosGrid = {static_cast<std::int32_t>(p.fTargetPosMeter.x / 2.0),
                        static_cast<std::int32_t>(p.fTargetPosMeter.y / 2.0), 0};
    p.fMetTarget = true;
    p.fInModel = false;
  }
  return particles;
}

const tParticleList& sample() {
  static const tParticleList particles = arrivals();
  return particles;
}

// Each arrived particle's one touchdown, as the tracing hands it to the list.
const std::vector<tTouchdown>& sampleTouchdowns() {
  static const std::vector<tTouchdown> touchdowns = [] {
    const tParticleList& particles = sample();
    std::vector<tTouchdown> result;
    for (std::size_t n = 0; n < particles.size(); ++n) {
      const tParticle& p = particles[n];
      result.push_back({static_cast<std::int64_t>(n), p.fTargetPosGrid, p.fTargetPosMeter,
                        p.fWEmitter, p.fTravelDistance, p.fTimeUntilHit});
    }
    return result;
  }();
  return touchdowns;
}

void particleListFormat(benchmark::State& state) {
  const tParticleList& particles = sample();
  std::string block;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t n = 0; n < particles.size(); ++n) {
      tParticleListFile::appendRecord(block, static_cast<std::int64_t>(n), particles[n]);
      if (block.size() >= (1u << 20)) {
        bytes += static_cast<std::int64_t>(block.size());
        block.clear();
      }
    }
    bytes += static_cast<std::int64_t>(block.size());
    block.clear();
  }
  state.SetItemsProcessed(state.iterations() * kArrivals);
  state.SetBytesProcessed(bytes);
}

void particleListWrite(benchmark::State& state) {
  const tParticleList& particles = sample();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "drovelin_bench_particle_list";
  std::filesystem::create_directories(dir);
  const tParticleListFile list(dir / "ParticleList_bench.csv");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(list.path());
    state.ResumeTiming();
    tParticleListFile::tOpenList open(list);
    open.addTouchdowns(sampleTouchdowns(), particles, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(open.commit());
    state.PauseTiming();
    bytes += static_cast<std::int64_t>(std::filesystem::file_size(list.path()));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kArrivals);
  state.SetBytesProcessed(bytes);
  std::filesystem::remove_all(dir);
}

BENCHMARK(particleListFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(particleListWrite)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
