// Building the text of a text output: four fields on a 200 x 200 grid, as the run writes after
// every output interval.
#include <benchmark/benchmark.h>

#include <cmath>

#include "output/u_tTraOutFile.h"

namespace {

// Builds one output of `cells` x `cells` columns of 2 m and 30 layers of 1.5 m, with four named
// two-dimensional fields filled from a sine pattern scaled by 2.7e-6, so most values are small
// non-zero reals. BM_TraOutFileText turns this output into text on every iteration and reports
// bytes per second from the size of the last text; only the 200 argument is registered.
drovelin::tTraOutFile footprintOutput(int cells) {
  drovelin::tTraOutFile file;
  file.fII = file.fJJ = cells;
  file.fKK = 30;
  file.fdx.assign(cells, 2.0);
  file.fdy.assign(cells, 2.0);
  file.fdz.assign(30, 1.5);
  file.fDetector = {100, 104, 100, 104, 1.5, 3.5};
  for (const char* name : {"avgVaporFlx", "srcLocation", "flxFootprint", "conFootprint"}) {
    drovelin::t2dAr data(cells, std::vector<double>(cells));
    for (int i = 0; i < cells; ++i) {
      for (int j = 0; j < cells; ++j) data[i][j] = std::sin(i * 0.37 + j * 0.11) * 2.7e-6;
    }
    file.fOutList.push_back({name, name, "vertical sum per cell", std::move(data)});
  }
  return file;
}

void BM_TraOutFileText(benchmark::State& state) {
  const drovelin::tTraOutFile file = footprintOutput(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = file.toXmlText(45000.5);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TraOutFileText)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
