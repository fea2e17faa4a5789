#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "modeldata/u_ZDXFile.h"
#include "run/tNewProject.h"

namespace drovelin {
namespace {

struct BoxCase {
  const char* name;
  double extent;
  double low;
  double high;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const BoxCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class MiddleBox : public testing::TestWithParam<BoxCase> {};

TEST_P(MiddleBox, IsOneMetreBelowHalfTheExtent) {
  const BoxCase& c = GetParam();
  const tDetector box = tNewProject::middleBox({c.extent, 2 * c.extent, c.extent});
  EXPECT_EQ(box.xMin, c.low);
  EXPECT_EQ(box.xMax, c.high);
  EXPECT_EQ(box.zMin, c.low);
  EXPECT_EQ(box.zMax, c.high);
  EXPECT_EQ(box.yMax, c.extent);
}

INSTANTIATE_TEST_SUITE_P(NewProject, MiddleBox,
                         testing::Values(BoxCase{"Even", 200, 99, 100},
                                         // 62.5 rounds to the even 62.
                                         BoxCase{"HalfRoundsToEven", 125, 61, 62},
                                         BoxCase{"HalfRoundsUp", 127, 63, 64},
                                         // The window's fields stay inside 0 to the extent.
                                         BoxCase{"TinyModel", 1, 0, 0},
                                         BoxCase{"NoCells", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewProject, HoldsTheDefaultsOfANewProject) {
  TZDXFile header;
  header.GridsI = 100;
  header.GridsJ = 2;
  header.GridsK = 3;
  header.sizedx = std::vector<float>(100, 2.0f);
  header.sizedy = {10.0f, 15.0f};
  header.sizedz = {0.1f, 0.1f, 0.1f};  // 0.3 m in single precision sums to just above 0.3
  const tRunSettings settings = tNewProject::settings("/data/atm/model.ZDX", header);

  EXPECT_EQ(settings.modelFile, "/data/atm/model.ZDX");
  EXPECT_EQ(settings.particleCount, 6000000);
  EXPECT_EQ(settings.outputInterval, 600);
  EXPECT_EQ(settings.duration, 1200);
  // The estimator whose footprint is right; stored projects without one stay specified.
  EXPECT_EQ(settings.estimator, tEstimator::Reflecting);
  EXPECT_DOUBLE_EQ(settings.detector.xMin, 99);
  EXPECT_DOUBLE_EQ(settings.detector.xMax, 100);
  EXPECT_DOUBLE_EQ(settings.detector.yMin, 11);
  EXPECT_DOUBLE_EQ(settings.detector.yMax, 12);
  EXPECT_DOUBLE_EQ(settings.detector.zMin, 0);
  EXPECT_DOUBLE_EQ(settings.detector.zMax, 0);
}

}  // namespace
}  // namespace drovelin
