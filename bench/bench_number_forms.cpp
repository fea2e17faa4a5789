// The text output writes a million field values per file in the 17-decimal form, and the
// container writer its matrices in the fixed form; these measure one number of each form.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/Numbers.h"

namespace {

using namespace drovelin::platform;

std::vector<double> sampleValues() {
  std::mt19937_64 generator(42);
  std::lognormal_distribution<double> magnitude(-3.0, 4.0);
  std::vector<double> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = (i % 7 == 0) ? 0.0 : (i % 2 ? -1 : 1) * magnitude(generator);
  return values;
}

template <std::string (*Format)(double)>
void formatEach(benchmark::State& state) {
  const std::vector<double> values = sampleValues();
  std::size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Format(values[at]));
    at = (at + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

std::string decimals17(double value) {
  return formatDecimals17(value);
}
std::string general(double value) {
  return formatGeneral(value);
}
std::string fixed5(double value) {
  return formatFixed(value, 5);
}

void parseEach(benchmark::State& state) {
  std::vector<std::string> texts;
  for (double value : sampleValues()) texts.push_back(formatFixed(value, 5));
  std::size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseNumberLenient(texts[at]));
    at = (at + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(formatEach<decimals17>)->Name("formatDecimals17");
BENCHMARK(formatEach<general>)->Name("formatGeneral");
BENCHMARK(formatEach<fixed5>)->Name("formatFixed5");
BENCHMARK(parseEach)->Name("parseNumberLenient");

}  // namespace

BENCHMARK_MAIN();
