// Seeded runs on a tiny street canyon, one per estimator, compared exactly with the footprints
// stored in the repository. Any change to what the step computes shows here, even one that keeps
// one and two threads in agreement.
//
// When a change of the physics is intended, refresh the stored footprints with
//   DROVELIN_REFRESH_REFERENCE=1 build/tests/tests_run --gtest_filter='*ReferenceFootprint.*'
// (or one estimator's, e.g. --gtest_filter='*ReferenceFootprint.*/reflecting') and say in the
// commit that refreshes them why the footprint changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "modeldata/DemoModelGenerator.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "output/u_tTraOutFile.h"
#include "platform/DateTime.h"
#include "run/tRunStartTime.h"
#include "run/tSimulationLoop.h"
#include "support/ScratchDir.h"
#include "support/StoredReference.h"
#include "support/TestFormatSettings.h"
#include "transport/u_tParticleManager.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// A footprint to keep: the estimator that makes it and the file it is kept in.
struct ReferenceRun {
  const char* name;
  tEstimatorChoice estimator;
  const char* file;
};

void PrintTo(const ReferenceRun& aRun, std::ostream* aStream) {
  *aStream << aRun.name;
}

const ReferenceRun kReferenceRuns[] = {
    {"specified", tEstimatorChoice{}, "tiny_canyon_footprint.txt"},
    {"reflecting", tEstimatorChoice{tEstimator::Reflecting},
     "tiny_canyon_reflecting_footprint.txt"},
};

// The footprint pair's 3-D variables that the sums make: source location, concentration and
// flux footprints.
struct StoredVariable {
  int index;
  const char* name;
};
constexpr StoredVariable kVariables3d[] = {
    {9, "source3d"}, {11, "concentration3d"}, {15, "flux3d"}};

DemoModelOptions tinyCanyon() {
  DemoModelOptions options;
  options.gridsI = 30;
  options.gridsJ = 20;
  options.gridsK = 12;
  options.buildingHeight = 8.0;
  options.buildingWidth = 10.0;
  options.streetWidth = 8.0;
  return options;
}

// Every number the outputs of the run's last interval hold where they are not empty, one per
// line: the arrivals, the text output's column fields (17 significant digits, as they are
// stored) and the footprint pair's 3-D variables (single precision).
std::string footprintOfRun(const fs::path& aFolder, const tEstimatorChoice& aEstimator) {
  const fs::path model = aFolder / "atm" / "canyon.ZDX";
  DemoModelGenerator::write(model, tinyCanyon());
  TZDXFile header;
  EXPECT_EQ(header.ReadFile(model.string()), 0);
  const fs::path outputs = aFolder / "trajectory";
  fs::create_directories(outputs);
  // A sensor 4 to 6 m above the street between the first two blocks.
  tParticleManager manager({20.0, 24.0, 16.0, 24.0, 4.0, 6.0}, header, 0.0001, 10000);
  manager.setRandomSeed(20260101);
  manager.setThreadCount(2);
  manager.setEstimator(aEstimator);
  tSimulationLoop loop(manager, outputs);
  setRunStartTime(platform::now());
  const std::int64_t arrivals = loop.startCalculation_batch(60, 120, true);

  std::string text = fmt::format("arrivals {}\n", arrivals);
  tTraOutFile last;
  std::vector<fs::path> footprintPairs;
  for (const auto& entry : fs::directory_iterator(outputs)) {
    if (entry.path().extension() == ".ZDT") footprintPairs.push_back(entry.path());
  }
  std::sort(footprintPairs.begin(), footprintPairs.end());
  // Stamps run backwards in time: the last interval's outputs carry the earliest stamp.
  const fs::path lastPair = footprintPairs.front();
  const std::string stamp = lastPair.stem().string().substr(std::string("VirtPart_").size());
  last.LoadFromFile((outputs / (stamp + "_packed.xml")).string());
  for (const tOut2D& field : last.fOutList) {
    for (int j = 0; j < last.fJJ; ++j) {
      for (int i = 0; i < last.fII; ++i) {
        if (field.fData[i][j] != 0.0) {
          text += fmt::format("{} {} {} {:.17g}\n", field.fName, i, j, field.fData[i][j]);
        }
      }
    }
  }
  const TZDTFile::Grid grid{header.GridsI, header.GridsJ, header.GridsK};
  for (const StoredVariable& variable : kVariables3d) {
    const std::vector<float> values = TZDTFile::ReadVariable(lastPair, grid, variable.index);
    std::size_t n = 0;
    for (int k = 0; k < grid.k; ++k) {
      for (int j = 0; j < grid.j; ++j) {
        for (int i = 0; i < grid.i; ++i, ++n) {
          if (values[n] != -999.0f) {
            text += fmt::format("{} {} {} {} {:.9g}\n", variable.name, i, j, k, values[n]);
          }
        }
      }
    }
  }
  return text;
}

class ReferenceFootprint : public testing::TestWithParam<ReferenceRun> {};

TEST_P(ReferenceFootprint, ASeededRunReproducesTheStoredFootprintExactly) {
  test::FormatSettingsGuard settings(platform::FormatSettings{});
  ScratchDir dir;
  const std::string footprint = footprintOfRun(dir.root(), GetParam().estimator);
  // A run of a few thousand particles must reach the emitting streets for the test to mean
  // something.
  ASSERT_GT(std::count(footprint.begin(), footprint.end(), '\n'), 100);
  test::expectStoredReference(fs::path("run") / "reference" / GetParam().file, footprint);
}

INSTANTIATE_TEST_SUITE_P(Estimators, ReferenceFootprint, testing::ValuesIn(kReferenceRuns),
                         [](const testing::TestParamInfo<ReferenceRun>& aInfo) {
                           return std::string(aInfo.param.name);
                         });

}  // namespace
}  // namespace drovelin
