#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "modeldata/DemoModelGenerator.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin {

// The canyon demo model the run benchmarks share: 100 x 100 x 30 cells of 2 m.
inline DemoModelOptions benchCanyonOptions() {
  DemoModelOptions options;
  options.gridsI = 100;
  options.gridsJ = 100;
  options.gridsK = 30;
  return options;
}

// The flat surface layer the step benchmarks compare with: 300 x 80 x 30 cells with 2 m columns.
inline DemoModelOptions benchFlatOptions() {
  DemoModelOptions options;
  options.preset = DemoModelOptions::Preset::Flat;
  options.gridsI = 300;
  options.gridsJ = 80;
  options.gridsK = 30;
  return options;
}

// A demo model written to a folder of its own under the temporary directory and removed
// afterwards.
class BenchModel {
 public:
  explicit BenchModel(const std::string& aFolderName,
                      const DemoModelOptions& aOptions = benchCanyonOptions())
      : fRoot(std::filesystem::temp_directory_path() / aFolderName) {
    std::filesystem::remove_all(fRoot);
    const std::filesystem::path zdx = fRoot / "atm" / "model.ZDX";
    DemoModelGenerator::write(zdx, aOptions);
    if (fHeader.ReadFile(zdx.string()) != 0) throw std::runtime_error("demo header unreadable");
  }
  ~BenchModel() {
    std::error_code ignored;
    std::filesystem::remove_all(fRoot, ignored);
  }
  BenchModel(const BenchModel&) = delete;
  BenchModel& operator=(const BenchModel&) = delete;

  const std::filesystem::path& root() const { return fRoot; }
  const TZDXFile& header() const { return fHeader; }

 private:
  std::filesystem::path fRoot;
  TZDXFile fHeader;
};

}  // namespace drovelin
