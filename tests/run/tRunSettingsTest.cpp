#include "run/tRunSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "project/u_tTRAFile.h"

namespace drovelin {
namespace {

TEST(RunSettings, TakeTheProjectAsTheMainWindowShowsIt) {
  tTRAFile project;
  project.setDetector({12.3456789, 20, 1.000004, 2, 0, 3.5});
  project.setPartCount(250000);
  project.setOutputInterval(300);
  project.setDuration(900);
  project.setZDXFile("/m/atm/a.ZDX");
  const tRunSettings settings = tRunSettings::fromProject(project);

  EXPECT_EQ(settings.modelFile, "/m/atm/a.ZDX");
  EXPECT_DOUBLE_EQ(settings.detector.xMin, 12.34568);
  EXPECT_DOUBLE_EQ(settings.detector.yMin, 1.0);
  EXPECT_DOUBLE_EQ(settings.detector.zMax, 3.5);
  EXPECT_EQ(settings.particleCount, 250000);
  EXPECT_EQ(settings.outputInterval, 300);
  EXPECT_EQ(settings.duration, 900);
  EXPECT_FALSE(settings.seed);
  EXPECT_EQ(settings.threads, 0);
}

// The one check the command line, the main window and the run share, on a model of 200 x 100
// x 40 m.
TEST(RunSettings, TheOneCheckNamesTheFirstSettingARunCannotUse) {
  const tPosMeter extent{200.0, 100.0, 40.0};
  struct Case {
    const char* name;
    void (*change)(tRunSettings&);
    const char* problem;  // nullptr: accepted
  };
  const Case cases[] = {
      {"usable", [](tRunSettings&) {}, nullptr},
      {"a box touching the model's edges",
       [](tRunSettings& s) { s.detector = {0, 200, 0, 100, 0, 40}; }, nullptr},
      {"interval 0", [](tRunSettings& s) { s.outputInterval = 0; },
       "The output interval must be at least 1 s; 0 s cannot divide a run"},
      {"negative duration", [](tRunSettings& s) { s.duration = -1; },
       "The simulation duration cannot be negative (-1 s)"},
      {"no particles", [](tRunSettings& s) { s.particleCount = 0; },
       "A run needs at least 1 particle (0 requested)"},
      {"empty passes", [](tRunSettings& s) { s.particlesPerPass = 0; },
       "A pass must release at least 1 particle (0 requested)"},
      {"negative threads", [](tRunSettings& s) { s.threads = -2; },
       "The number of threads cannot be negative (-2)"},
      {"inverted along x", [](tRunSettings& s) { s.detector.xMin = 63; },
       "The detector box is inverted along x: its minimum 63 m lies above its maximum 62 m"},
      {"empty along y", [](tRunSettings& s) { s.detector.yMax = s.detector.yMin; },
       "The detector box is empty along y: its minimum and maximum are both 33 m"},
      {"below the ground", [](tRunSettings& s) { s.detector.zMin = -1; },
       "The detector box along z (-1 to 8 m) must lie inside the model, which spans 0 to 40 m"},
      {"beyond the model along x", [](tRunSettings& s) { s.detector.xMax = 200.5; },
       "The detector box along x (61 to 200.5 m) must lie inside the model, which spans 0 to "
       "200 m"},
      {"not a number",
       [](tRunSettings& s) { s.detector.zMax = std::numeric_limits<double>::quiet_NaN(); },
       "The detector box along z is not a finite range (6 to NAN)"},
  };
  for (const Case& c : cases) {
    tRunSettings settings;
    settings.detector = {61, 62, 33, 35, 6, 8};
    settings.particleCount = 1000;
    settings.outputInterval = 600;
    settings.duration = 1200;
    c.change(settings);
    const std::optional<std::string> problem = runSettingsProblem(settings, extent);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem) << c.name << ": " << *problem;
    } else {
      EXPECT_EQ(problem.value_or("accepted"), c.problem) << c.name;
    }
  }
}

}  // namespace
}  // namespace drovelin
