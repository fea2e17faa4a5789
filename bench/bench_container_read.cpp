// Reading a ZML container: loading and indexing grow with the file, collecting one element
// must not (it walks only that element's lines).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "container/UDataXStorage.h"
#include "platform/TextFile.h"

namespace {

// Each benchmark writes a temporary container with the given number of elements, each holding
// kTagsPerElement value tags, and removes the file when it ends. BM_OpenAndIndex builds a fresh
// reader and opens the file on every iteration, reporting elements per second.
// BM_CollectOneElement opens the file once, outside the timed loop, and times only collecting
// "Target" and reading one of its tags. Comparing its times at 1000 and 19000 elements shows
// whether collecting grows with the file.
constexpr int kTagsPerElement = 10;

// A container of `elements` elements named "Block", with one "Target" element in the middle.
std::string writeContainer(int elements) {
  std::vector<std::string> lines = {"<KLIMORAX_Datafile>", "<Header>", "<filetype>Bench</filetype>",
                                    "</Header>"};
  for (int e = 0; e < elements; ++e) {
    // With 1000 elements the target is element 500, and e * t varies the values: element 3's
    // value4 reads 12.50000.
    const std::string name = e == elements / 2 ? "Target" : "Block";
    lines.push_back("  <" + name + ">");
    for (int t = 0; t < kTagsPerElement; ++t) {
      lines.push_back("     <value" + std::to_string(t) + "> " + std::to_string(e * t) +
                      ".50000 </value" + std::to_string(t) + ">");
    }
    lines.push_back("  </" + name + ">");
  }
  lines.push_back("</KLIMORAX_Datafile>");
  // The process id in the name keeps two benchmark processes running at once from writing the same
  // file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("drovelin-bench-container-" + std::to_string(elements) + "-" +
                     std::to_string(::getpid()) + ".zml");
  drovelin::platform::saveTextFile(path, lines);
  return path.string();
}

void BM_OpenAndIndex(benchmark::State& state) {
  const std::string path = writeContainer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    drovelin::TDataXStorage reader;
    benchmark::DoNotOptimize(reader.InitXFileReader(path));
  }
  // One item per element, so the rate reads as elements opened and indexed per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenAndIndex)->Arg(1000)->Arg(19000)->Unit(benchmark::kMillisecond);

void BM_CollectOneElement(benchmark::State& state) {
  const std::string path = writeContainer(static_cast<int>(state.range(0)));
  drovelin::TDataXStorage reader;
  reader.InitXFileReader(path);
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader.Collectelements("Target"));
    benchmark::DoNotOptimize(reader.GetTagValueAsFloat(0, "value9", 0.0f));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_CollectOneElement)->Arg(1000)->Arg(19000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
