#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "output/tFootprintFigures.h"

namespace drovelin {
namespace {

// Ten columns of 2 m in one row; the sensor stands at the east end, so distance grows westward.
const tHorizontalGrid kStripGrid(std::vector<double>(10, 2.0), std::vector<double>(1, 2.0));
const tDetector kSensorAtEastEnd{19, 21, 0, 2, 1, 3};

// A strip whose columns 0 to 6 each hold aPerColumn.
t2dAr strip(double aPerColumn) {
  t2dAr values(10, std::vector<double>(1, 0.0));
  for (int i = 0; i <= 6; ++i) values[i][0] = aPerColumn;
  return values;
}

// Four groups of 100 particles whose strips carry totals 0.70, 0.77, 0.84 and 0.91 (mean 0.805),
// and the footprint of all of them, their mean.
tGroupedField fourGroups() {
  tGroupedField field;
  for (double total : {0.70, 0.77, 0.84, 0.91}) {
    field.groups.push_back(strip(total / 7));
    field.groupParticles.push_back(100);
  }
  field.whole = strip(0.805 / 7);
  return field;
}

TEST(FootprintFigures, TheTotalsErrorIsTheStandardErrorOfTheGroupMeans) {
  tFootprintEvidence evidence;
  evidence.flux = fourGroups();
  evidence.particlesReleased = 400;
  evidence.arrivals = 5000;
  const tFootprintFigures figures =
      footprintFigures(kStripGrid, evidence, kSensorAtEastEnd, std::nullopt);

  // Equal groups: the jackknife of a mean is the sample deviation over the root of the groups.
  double squares = 0.0;
  for (double total : {0.70, 0.77, 0.84, 0.91}) squares += (total - 0.805) * (total - 0.805);
  const double expected = std::sqrt(squares / 3.0) / 2.0;
  ASSERT_TRUE(figures.totalError);
  EXPECT_NEAR(*figures.totalError, expected, 1e-12);
  EXPECT_NEAR(*figures.relativeTotalError(), expected / 0.805, 1e-12);
  // Every group spreads its share evenly over the same columns: the shape has no spread.
  ASSERT_TRUE(figures.peakError);
  EXPECT_NEAR(*figures.peakError, 0.0, 1e-9);
  EXPECT_FALSE(figures.capturedShare);
}

TEST(FootprintFigures, AFootprintOfSurfacesTellsTheShareTheModelHoldsWithItsError) {
  tFootprintEvidence evidence;
  evidence.flux = fourGroups();
  // The surfaces' footprint holds 0.40 of the whole in every group: the flux footprint's 0.805
  // then cannot all be inside, so its levels above 40 % lie beyond the model.
  tGroupedField surface;
  for (int g = 0; g < 4; ++g) {
    surface.groups.push_back(strip(0.40 / 7));
    surface.groupParticles.push_back(100);
  }
  surface.whole = strip(0.40 / 7);
  evidence.surface = surface;
  evidence.particlesReleased = 400;
  evidence.arrivals = 5000;
  evidence.estimator = "reflecting";
  const tFootprintFigures figures =
      footprintFigures(kStripGrid, evidence, kSensorAtEastEnd, std::nullopt);

  ASSERT_TRUE(figures.capturedShare);
  EXPECT_NEAR(*figures.capturedShare, 0.40, 1e-12);
  EXPECT_NEAR(*figures.capturedShareError, 0.0, 1e-12);
  ASSERT_EQ(figures.statistics.fetches.size(), std::size(tFootprintStatistics::kFetchLevels));
  for (std::size_t n = 0; n < figures.statistics.fetches.size(); ++n) {
    SCOPED_TRACE(tFootprintStatistics::kFetchLevels[n]);
    EXPECT_EQ(figures.statistics.fetches[n].distance.has_value(),
              tFootprintStatistics::kFetchLevels[n] <= 40);
  }
}

TEST(FootprintFigures, TheParticlesForTwoPercentFollowTheRootOfTheCount) {
  tFootprintFigures figures;
  figures.particlesReleased = 10000;
  figures.statistics.fetches = std::vector<tFetch>(6);
  figures.statistics.fetches[4].distance = 100.0;  // the 80 % level
  figures.fetchErrors = std::vector<std::optional<double>>(6);
  figures.fetchErrors[4] = 4.0;  // 4 %: four times the particles halve it to 2 %
  EXPECT_NEAR(*figures.particlesForTwoPercentAt80(), 40000.0, 1e-6);
  figures.fetchErrors[4].reset();
  EXPECT_FALSE(figures.particlesForTwoPercentAt80());
}

struct TrustCase {
  const char* name;
  std::string estimator;
  std::optional<double> capturedShare;
  std::int64_t arrivals;
  double relativeError;
  std::vector<std::string> said;     // each in some statement
  std::vector<std::string> notSaid;  // in none
};

void PrintTo(const TrustCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class TrustStatements : public testing::TestWithParam<TrustCase> {};

TEST_P(TrustStatements, SayWhatTheEvidenceAllows) {
  const TrustCase& c = GetParam();
  tFootprintFigures figures;
  figures.estimator = c.estimator;
  figures.capturedShare = c.capturedShare;
  figures.arrivals = c.arrivals;
  figures.statistics.total = 0.5;
  figures.totalError = c.relativeError * 0.5;
  std::string all;
  for (const std::string& statement : trustStatements(figures)) all += statement + "\n";
  for (const std::string& text : c.said) EXPECT_NE(all.find(text), std::string::npos) << all;
  for (const std::string& text : c.notSaid) EXPECT_EQ(all.find(text), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    FootprintFigures, TrustStatements,
    testing::Values(
        // The mast 7 m above the roofs: most of its footprint lies upwind of the model.
        TrustCase{"CutOffFootprint",
                  "reflecting",
                  0.131,
                  200000,
                  0.02,
                  {"The model holds 13.1 %", "beyond the model", "larger model"},
                  {"Warning"}},
        TrustCase{"WholeFootprint",
                  "reflecting",
                  0.998,
                  200000,
                  0.02,
                  {"holds the whole footprint (99.8 %)"},
                  {"beyond", "Warning"}},
        // Eleven arrivals of a million particles with the specified estimator.
        TrustCase{"ElevenArrivals",
                  "specified",
                  std::nullopt,
                  11,
                  0.30,
                  {"cannot be judged with the \"specified\" estimator",
                   "only 11 arrivals made this footprint", "standard error of 30 %",
                   "reflecting estimator uses every particle"},
                  {"The model holds"}},
        TrustCase{"NoisyReflecting",
                  "reflecting",
                  1.0,
                  5000,
                  0.12,
                  {"standard error of 12 %", "run more particles."},
                  {"only", "reflecting estimator uses"}}),
    [](const testing::TestParamInfo<TrustCase>& aInfo) { return aInfo.param.name; });

}  // namespace
}  // namespace drovelin
