// Reading the seven variables the particle transport loads (object codes, u, v, w, TKE,
// dissipation, emitter values) from a 200 x 200 x 40 demo model, against a plain read of the
// same bytes into one reused buffer: the difference is what the values file reader costs
// beyond the file system.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeldata/DemoModelGenerator.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"

namespace {

constexpr std::array<int, 7> kTransportVariables = {0, 1, 2, 3, 13, 14, 22};

// The demo model, generated once per process into a folder removed at exit.
class BenchModel {
 public:
  static const BenchModel& get() {
    static const BenchModel model;
    return model;
  }
  ~BenchModel() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const drovelin::TZDXFile& header() const { return header_; }
  std::int64_t bytesRead() const {
    return std::int64_t{4} * header_.GridsI * header_.GridsJ * header_.GridsK *
           static_cast<std::int64_t>(kTransportVariables.size());
  }

 private:
  BenchModel()
      : folder_(std::filesystem::temp_directory_path() /
                ("drovelin_bench_zdt_" + std::to_string(getpid()))) {
    drovelin::DemoModelOptions options;
    options.gridsI = 200;
    options.gridsJ = 200;
    options.gridsK = 40;
    const std::string zdx = (folder_ / "Bench.ZDX").string();
    drovelin::DemoModelGenerator::write(zdx, options);
    if (header_.ReadFile(zdx) != 0) throw std::runtime_error("cannot read " + zdx);
  }

  std::filesystem::path folder_;
  drovelin::TZDXFile header_;
};

void BM_ReadTransportVariables(benchmark::State& state) {
  const BenchModel& model = BenchModel::get();
  for (auto _ : state) {
    for (int variable : kTransportVariables) {
      std::vector<float> values = drovelin::TZDTFile::ReadVariable(model.header(), variable);
      benchmark::DoNotOptimize(values.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * model.bytesRead());
}
BENCHMARK(BM_ReadTransportVariables)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain reads of the seven variables; with a fresh buffer per variable the memory is new to
// the process each time, as it is for the reader, which returns a new vector per variable.
void plainRead(benchmark::State& state, bool freshBuffers) {
  const BenchModel& model = BenchModel::get();
  const drovelin::TZDXFile& h = model.header();
  const std::size_t layerSize = static_cast<std::size_t>(h.GridsI) * h.GridsJ * h.GridsK;
  std::unique_ptr<float[]> reused(new float[layerSize]);
  for (auto _ : state) {
    std::FILE* file = std::fopen(h.DataFilename.c_str(), "rb");
    for (int variable : kTransportVariables) {
      std::unique_ptr<float[]> fresh(freshBuffers ? new float[layerSize] : nullptr);
      float* buffer = freshBuffers ? fresh.get() : reused.get();
      fseeko(file, static_cast<off_t>(4 * layerSize * variable), SEEK_SET);
      benchmark::DoNotOptimize(std::fread(buffer, 4, layerSize, file));
      benchmark::DoNotOptimize(buffer);
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * model.bytesRead());
}

void BM_PlainReadIntoOneBuffer(benchmark::State& state) {
  plainRead(state, false);
}
BENCHMARK(BM_PlainReadIntoOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadIntoFreshBuffers(benchmark::State& state) {
  plainRead(state, true);
}
BENCHMARK(BM_PlainReadIntoFreshBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
