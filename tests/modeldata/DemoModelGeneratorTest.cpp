/*
 * Checks the demo model generator by writing a model into a scratch folder, reading it back
 * through the header and values file readers, and comparing the result with physical expectations:
 * a log wind profile, neutral surface-layer turbulence, stretched layers, wind direction, ground
 * emitters and street canyon buildings. GeneratedModel does the write and the read-back. It sums
 * the layer sizes once into midpoint heights, then loads each variable only when first asked for
 * and keeps it by index. flatOptions and canyonOptions give base setups that each test then
 * alters, and a final table checks that invalid options are refused before anything is written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "modeldata/DemoModelGenerator.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin {
namespace {

// Variable indices in the written model, matched against the header's name and unit lists by the
// first test. kKarman is the von Kármán constant used by the similarity expectations.
constexpr int kObjects = 0, kU = 1, kV = 2, kW = 3, kTKE = 13, kDissipation = 14, kEmitter = 22;
constexpr double kKarman = 0.4;

// A generated model read back through the header and values file readers.
class GeneratedModel {
 public:
  // The header read is checked with EXPECT, not ASSERT, so a failed read still lets the test
  // report the later mismatches.
  GeneratedModel(const ScratchDir& dir, const DemoModelOptions& options) {
    DemoModelGenerator::write(dir.path("model/Demo.ZDX"), options);
    EXPECT_EQ(header_.ReadFile(dir.path("model/Demo.ZDX")), 0);
    // A midpoint is taken before top_ grows, so it is the layer bottom plus half its size. For
    // sizes 1.5 and 1.875 the midpoints are 0.75 and 1.5 + 0.9375 = 2.4375.
    for (int k = 0; k < header_.GridsK; ++k) {
      midpoints_.push_back(top_ + 0.5 * header_.sizedz[k]);
      top_ += header_.sizedz[k];
    }
  }
  const TZDXFile& header() const { return header_; }
  double z(int k) const { return midpoints_[k]; }
  // Reads a whole variable through the header on first use and caches it, so later cells cost only
  // a lookup. Values run i fastest, then j, then k. On a 24 x 24 grid, cell (6, 6, 2) is at (2 *
  // 24 + 6) * 24 + 6 = 1302. k is widened to size_t before the products so that large grids cannot
  // overflow int.
  float at(int variable, int i, int j, int k) {
    auto found = variables_.find(variable);
    if (found == variables_.end()) {
      found = variables_.emplace(variable, TZDTFile::ReadVariable(header_, variable)).first;
    }
    return found->second[(static_cast<std::size_t>(k) * header_.GridsJ + j) * header_.GridsI + i];
  }
  // Horizontal speed only; w is not part of it.
  double speed(int i, int j, int k) { return std::hypot(at(kU, i, j, k), at(kV, i, j, k)); }

 private:
  TZDXFile header_;
  std::vector<double> midpoints_;
  double top_ = 0;
  std::map<int, std::vector<float>> variables_;
};

DemoModelOptions flatOptions() {
  DemoModelOptions options;
  options.preset = DemoModelOptions::Preset::Flat;
  options.gridsI = 8;
  options.gridsJ = 7;
  options.gridsK = 10;
  return options;
}

// Blocks of 10 m with 8 m streets inside a 48 m square: buildings of 6 m fill three layers.
DemoModelOptions canyonOptions() {
  DemoModelOptions options;
  options.gridsI = options.gridsJ = 24;
  options.gridsK = 10;
  options.buildingHeight = 6;
  options.buildingWidth = 10;
  options.streetWidth = 8;
  return options;
}

// Names keep the space before the unit bracket and the units lose their brackets, as
// splitVariableName produces. numberVars must reach 23 because the emitter sits at index 22.
TEST(DemoModel, HeaderReadsBackWithTheTransportVariablesInPlace) {
  ScratchDir dir;
  GeneratedModel model(dir, canyonOptions());
  const TZDXFile& h = model.header();
  EXPECT_GE(h.numberVars, 23);
  const std::map<int, std::pair<std::string, std::string>> expected = {
      {kObjects, {"Objects ", " "}},
      {kU, {"Flow u ", "m/s"}},
      {kV, {"Flow v ", "m/s"}},
      {kW, {"Flow w ", "m/s"}},
      {kTKE, {"TKE ", "m2/m3"}},
      {kDissipation, {"Dissipation ", "m3/m3"}},
      {kEmitter, {"Vapour Flux ", "g/kg*m/s"}}};
  for (const auto& [index, nameAndUnit] : expected) {
    EXPECT_EQ(h.nameVars[index], nameAndUnit.first);
    EXPECT_EQ(h.UnitVars[index], nameAndUnit.second);
  }
  EXPECT_EQ(h.GridsI, 24);
  EXPECT_EQ(h.GridsK, 10);
  EXPECT_EQ(h.filetype, 2);
  EXPECT_EQ(h.fileContent, fcAtmosphere);
  EXPECT_EQ(h.simdate, "23.06.2015");
  EXPECT_EQ(h.simtime, "14:00:00");
  // The expected value counts the month number in 31-day months: 6 * 2678400 + 23 * 86400 + 14 *
  // 3600 = 18108000 s.
  EXPECT_EQ(h.TimeInfo.timevalue, 6 * 2678400 + 23 * 86400 + 14 * 3600);
  EXPECT_EQ(h.projectname, "Drovelin demo");
  EXPECT_EQ(h.WindInflow, 270.0f);
  // Four bytes per float for each of the 24 * 24 * 10 = 5760 cells of every variable, for example
  // 529920 bytes for 23 variables.
  EXPECT_EQ(std::filesystem::file_size(h.DataFilename),
            4u * 24 * 24 * 10 * static_cast<unsigned>(h.numberVars));
}

TEST(DemoModel, FlatWindFollowsTheLogProfileThroughTheTenMetreSpeed) {
  ScratchDir dir;
  DemoModelOptions options = flatOptions();
  options.windSpeed10m = 4.0;
  options.roughnessLength = 0.05;
  GeneratedModel model(dir, options);
  for (int k = 0; k < 10; ++k) {
    // The profile is scaled so that it gives exactly 4 m/s at z = 10 m; a relative tolerance keeps
    // the check equally strict in low and high layers.
    const double expected = 4.0 * std::log(model.z(k) / 0.05) / std::log(10.0 / 0.05);
    EXPECT_NEAR(model.speed(3, 3, k), expected, 1e-4 * expected) << "k " << k;
    if (k > 0) {
      EXPECT_GT(model.speed(3, 3, k), model.speed(3, 3, k - 1));
    }
    EXPECT_EQ(model.at(kW, 3, 3, k), 0.0f);
  }
  EXPECT_EQ(model.speed(0, 0, 4), model.speed(7, 6, 4));  // horizontally homogeneous
}

// With u* = 0.4, TKE is expected to be 0.4² / 0.3 ≈ 0.533 in every layer and dissipation 0.4³ / (κ
// z), so only dissipation depends on the stretched heights.
TEST(DemoModel, FlatTurbulenceFollowsNeutralSurfaceLayerSimilarity) {
  ScratchDir dir;
  DemoModelOptions options = flatOptions();
  options.frictionVelocity = 0.4;
  options.verticalStretch = 1.2;
  GeneratedModel model(dir, options);
  for (int k = 0; k < 10; ++k) {
    EXPECT_NEAR(model.at(kTKE, 2, 2, k), 0.16 / 0.3, 1e-5);
    const double dissipation = 0.064 / (kKarman * model.z(k));
    EXPECT_NEAR(model.at(kDissipation, 2, 2, k), dissipation, 1e-5 * dissipation);
  }
  EXPECT_NEAR(model.speed(2, 2, 3), 0.4 / kKarman * std::log(model.z(3) / 0.1), 1e-4);
}

// Layer sizes form a geometric series from dz: 1.5, 1.875, 2.34375, and so on.
TEST(DemoModel, VerticalStretchGrowsEachLayer) {
  ScratchDir dir;
  DemoModelOptions options = flatOptions();
  options.dz = 1.5;
  options.verticalStretch = 1.25;
  GeneratedModel model(dir, options);
  const std::vector<float>& sizes = model.header().sizedz;
  EXPECT_FLOAT_EQ(sizes[0], 1.5f);
  for (std::size_t k = 1; k < sizes.size(); ++k) EXPECT_NEAR(sizes[k] / sizes[k - 1], 1.25, 1e-4);
}

struct DirectionCase {
  double from;
  double u, v;  // components of a unit wind from that direction
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
  *os << "from " << c.from;
}

class DemoWindDirection : public ::testing::TestWithParam<DirectionCase> {};

// The direction is where the wind comes from: 270 blows toward +x (u = 1), 0 toward -y, and 45
// gives both components -1/√2. The -90 case shows negative angles wrap to 270, while WindInflow
// keeps the value as given.
TEST_P(DemoWindDirection, BlowsFromTheMeteorologicalDirection) {
  ScratchDir dir;
  DemoModelOptions options = flatOptions();
  options.windDirection = GetParam().from;
  GeneratedModel model(dir, options);
  const double speed = model.speed(4, 4, 5);
  EXPECT_NEAR(model.at(kU, 4, 4, 5) / speed, GetParam().u, 1e-6);
  EXPECT_NEAR(model.at(kV, 4, 4, 5) / speed, GetParam().v, 1e-6);
  EXPECT_EQ(model.header().WindInflow, static_cast<float>(GetParam().from));
}

INSTANTIATE_TEST_SUITE_P(Directions, DemoWindDirection,
                         ::testing::Values(DirectionCase{270, 1, 0}, DirectionCase{90, -1, 0},
                                           DirectionCase{180, 0, 1}, DirectionCase{0, 0, -1},
                                           DirectionCase{45, -M_SQRT1_2, -M_SQRT1_2},
                                           DirectionCase{-90, 1, 0}));

// In these tests an object code above 10 marks emitting ground, 1 and 2 mark a building body and
// its roof layer, and 0 marks open air or non-emitting land. Only layer 0 holds objects or
// emitters.
TEST(DemoModel, FlatGroundEmitsEverywhereAndNothingAbove) {
  ScratchDir dir;
  GeneratedModel model(dir, flatOptions());
  for (int j = 0; j < 7; ++j) {
    for (int i = 0; i < 8; ++i) {
      EXPECT_GT(model.at(kObjects, i, j, 0), 10.0f);
      EXPECT_GT(model.at(kEmitter, i, j, 0), 0.0f);
      EXPECT_EQ(model.at(kObjects, i, j, 1), 0.0f);
      EXPECT_EQ(model.at(kEmitter, i, j, 1), 0.0f);
    }
  }
}

TEST(DemoModel, CanyonHasBuildingsWithEmittingStreetsBetweenThem) {
  ScratchDir dir;
  GeneratedModel model(dir, canyonOptions());
  // Cell centres at (i + 0.5) * 2 m: buildings span 8..18 m and 26..36 m on both axes.
  const int building = 6, street = 11, margin = 1;
  EXPECT_EQ(model.at(kObjects, building, building, 0), 1.0f);
  EXPECT_EQ(model.at(kObjects, building, building, 2), 2.0f);  // roof layer
  EXPECT_EQ(model.at(kObjects, building, building, 3), 0.0f);  // open air above the roof
  EXPECT_EQ(model.at(kU, building, building, 1), 0.0f);
  EXPECT_GT(model.at(kObjects, street, building, 0), 10.0f);
  EXPECT_GT(model.at(kObjects, building, street, 0), 10.0f);
  EXPECT_GT(model.at(kEmitter, street, street, 0), 0.0f);
  EXPECT_EQ(model.at(kObjects, street, street, 1), 0.0f);
  EXPECT_EQ(model.at(kObjects, margin, margin, 0), 0.0f);  // open land around the blocks
  EXPECT_EQ(model.at(kEmitter, margin, margin, 0), 0.0f);
  // Layers 0..2 lie below the 6 m roofs, where the street is expected to be slower and more
  // turbulent than open land. By layer 5 both columns have the same speed exactly.
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(model.speed(street, street, k), model.speed(margin, margin, k)) << "k " << k;
    EXPECT_GT(model.at(kTKE, street, street, k), model.at(kTKE, margin, margin, k)) << "k " << k;
    EXPECT_GT(model.at(kDissipation, street, street, k), model.at(kDissipation, margin, margin, k));
  }
  EXPECT_EQ(model.speed(street, street, 5), model.speed(margin, margin, 5));
}

// change alters one field of the canyon options, and name becomes the test name.
struct InvalidCase {
  std::string name;
  std::function<void(DemoModelOptions&)> change;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
  *os << c.name;
}

class DemoInvalidOptions : public ::testing::TestWithParam<InvalidCase> {};

// The empty scratch folder shows that validation throws before any file or the model folder is
// created.
TEST_P(DemoInvalidOptions, AreRefusedWithoutWritingAnything) {
  ScratchDir dir;
  DemoModelOptions options = canyonOptions();
  GetParam().change(options);
  EXPECT_THROW(DemoModelGenerator::write(dir.path("Demo.ZDX"), options), std::invalid_argument);
  EXPECT_TRUE(std::filesystem::is_empty(dir.root()));
}

// Each case breaks one rule, for example an 18 m building reaching the top of the layers, a 30 m
// street leaving no room for a block within 48 m, or 50000 x 50000 columns.
INSTANTIATE_TEST_SUITE_P(
    Options, DemoInvalidOptions,
    ::testing::Values(
        InvalidCase{"TooFewLayers", [](DemoModelOptions& o) { o.gridsK = 3; }},
        InvalidCase{"NoCellWidth", [](DemoModelOptions& o) { o.dx = 0; }},
        InvalidCase{"ShrinkingLayers", [](DemoModelOptions& o) { o.verticalStretch = 0.9; }},
        InvalidCase{"RoughnessAboveLowestMidpoint",
                    [](DemoModelOptions& o) { o.roughnessLength = 1; }},
        InvalidCase{"NoWind", [](DemoModelOptions& o) { o.windSpeed10m = 0; }},
        InvalidCase{"NegativeFrictionVelocity",
                    [](DemoModelOptions& o) { o.frictionVelocity = -0.1; }},
        InvalidCase{"BuildingsUpToTheTop", [](DemoModelOptions& o) { o.buildingHeight = 18; }},
        InvalidCase{"NoRoomForABlock", [](DemoModelOptions& o) { o.streetWidth = 30; }},
        InvalidCase{"BeyondWhatAModelHolds",
                    [](DemoModelOptions& o) { o.gridsI = o.gridsJ = 50000; }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace drovelin
