/*
 * Exercises tRunSettings in three ways: taking settings from a project held in memory or read from
 * a project file, turning settings back into a project, and checking them before a run.
 * fromProject and toProject round-trip through tTRAFile. On that path the detector box is kept to
 * five decimals, estimator settings of 0 stand for the defaults, and seed, threads and output
 * folder do not survive. runSettingsProblem returns the first problem as text, or nothing when a
 * run can use the settings. Its overload with grid geometry and object codes runs the extent-only
 * checks first and then looks at obstacles and emitters.
 */
#include "run/tRunSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "project/u_tTRAFile.h"
#include "support/ScratchDir.h"
#include "transport/TransportFixture.h"
#include "transport/tCellClass.h"

namespace drovelin {
namespace {

// The project sets no seed, thread count, estimator or estimator settings, so the run settings
// show how each of those defaults: no seed, 0 threads, the specified estimator and the two default
// constants.
TEST(RunSettings, TakeTheProjectAsTheMainWindowShowsIt) {
  tTRAFile project;
  // The box is given as xMin, xMax, yMin, yMax, zMin, zMax, as the reads below show.
  project.setDetector({12.3456789, 20, 1.000004, 2, 0, 3.5});
  project.setPartCount(250000);
  project.setOutputInterval(300);
  project.setDuration(900);
  project.setZDXFile("/m/atm/a.ZDX");
  const tRunSettings settings = tRunSettings::fromProject(project);

  EXPECT_EQ(settings.modelFile, "/m/atm/a.ZDX");
  // Five decimals: 12.3456789 becomes 12.34568, and 1.000004 below becomes 1.00000.
  EXPECT_DOUBLE_EQ(settings.detector.xMin, 12.34568);
  EXPECT_DOUBLE_EQ(settings.detector.yMin, 1.0);
  EXPECT_DOUBLE_EQ(settings.detector.zMax, 3.5);
  EXPECT_EQ(settings.particleCount, 250000);
  EXPECT_EQ(settings.outputInterval, 300);
  EXPECT_EQ(settings.duration, 900);
  EXPECT_FALSE(settings.seed);
  EXPECT_EQ(settings.threads, 0);
  EXPECT_EQ(settings.estimator, tEstimator::Specified);
  EXPECT_EQ(settings.ageLimit, tRunSettings::kDefaultAgeLimit);
  EXPECT_EQ(settings.subStepFraction, tRunSettings::kDefaultSubStepFraction);
}

// The count is refused before anything else of the project, the model data file among it.
TEST(RunSettings, AProjectFileHoldingACountNoProjectHoldsIsRefusedNamingFileAndCount) {
  ScratchDir dir;
  // The smallest project file that holds a particle count; 1000000000000000 is above the 32-bit
  // limit of 2147483647 that the message names.
  dir.writeLines("big.tra",
                 {"<KLIMORAX_Datafile>", "<Header>", "<filetype>ParticleDispersionInput</filetype>",
                  "</Header>", "<TrajectoryInfo>", "<PartCnt>1000000000000000</PartCnt>",
                  "</TrajectoryInfo>", "</KLIMORAX_Datafile>"});
  try {
    tRunSettings::fromProjectFile(dir.path("big.tra"));
    // Reaching this line means the file was read without the refusal.
    FAIL() << "read";
  } catch (const std::invalid_argument& error) {
    // The message leads with the file's path, then quotes the count as written.
    EXPECT_EQ(std::string(error.what()),
              dir.path("big.tra") +
                  ": a project file cannot hold a particle count of 1000000000000000 (at most "
                  "2147483647)");
  }
}

// A project that names the reflecting estimator with its settings; 0 stands for a default.
TEST(RunSettings, TakeTheReflectingEstimatorsSettingsFromTheProject) {
  struct Case {
    std::int32_t ageLimit;
    double subStepFraction;
    double expectedAgeLimit;
    double expectedSubStepFraction;
  };
  // The second case stores 0 for both settings and gets back the defaults, an age limit of 3600 s
  // and a sub-step fraction of 0.01.
  for (const Case& c : {Case{600, 0.0025, 600.0, 0.0025}, Case{0, 0.0, 3600.0, 0.01}}) {
    tTRAFile project;
    project.setEstimator("Reflecting");
    project.setAgeLimit(c.ageLimit);
    project.setSubStepFraction(c.subStepFraction);
    const tRunSettings settings = tRunSettings::fromProject(project);
    EXPECT_EQ(settings.estimator, tEstimator::Reflecting);
    EXPECT_EQ(settings.ageLimit, c.expectedAgeLimit);
    EXPECT_EQ(settings.subStepFraction, c.expectedSubStepFraction);
  }
}

// "Save Project", "new" and a batch's run of a model data file all keep settings as a project
// in one way: the box rounded to five decimals, the estimator's settings only where they are not
// the defaults, and what belongs to one run (seed, threads, folder) left out.
TEST(RunSettings, BecomeAProjectThatGivesThemBackRounded) {
  struct Case {
    const char* name;
    tEstimator estimator;
    double ageLimit;
    double subStepFraction;
    // The project's age limit is a whole 32-bit number, while the run settings hold a double.
    std::int32_t storedAgeLimit;
    double storedSubStepFraction;
  };
  // Defaults are stored as 0 whatever the estimator, so the first two cases store the same
  // numbers; only values of its own reach the project as given, 600 and 0.0025.
  const Case cases[] = {
      {"defaults", tEstimator::Specified, tRunSettings::kDefaultAgeLimit,
       tRunSettings::kDefaultSubStepFraction, 0, 0.0},
      {"reflecting with defaults", tEstimator::Reflecting, tRunSettings::kDefaultAgeLimit,
       tRunSettings::kDefaultSubStepFraction, 0, 0.0},
      {"reflecting with its own", tEstimator::Reflecting, 600.0, 0.0025, 600, 0.0025},
  };
  for (const Case& c : cases) {
    tRunSettings settings;
    settings.modelFile = "/m/atm/a.ZDX";
    settings.detector = {12.3456789, 20, 1.000004, 2, 0, 3.5};
    settings.particleCount = 250000;
    settings.outputInterval = 300;
    settings.duration = 900;
    settings.estimator = c.estimator;
    settings.ageLimit = c.ageLimit;
    settings.subStepFraction = c.subStepFraction;
    // Seed, threads and folder are filled only to show that toProject leaves them out.
    settings.seed = 5;
    settings.threads = 2;
    settings.outputFolder = "/runs/a";

    const tTRAFile project = settings.toProject();
    EXPECT_EQ(project.ZDXFile(), "/m/atm/a.ZDX") << c.name;
    EXPECT_DOUBLE_EQ(project.Detector().xMin, 12.34568) << c.name;
    EXPECT_DOUBLE_EQ(project.Detector().yMin, 1.0) << c.name;
    EXPECT_EQ(project.PartCount(), 250000) << c.name;
    EXPECT_EQ(project.OutputInterval(), 300) << c.name;
    EXPECT_EQ(project.Duration(), 900) << c.name;
    EXPECT_EQ(project.Estimator(), nameOf(c.estimator)) << c.name;
    EXPECT_EQ(project.AgeLimit(), c.storedAgeLimit) << c.name;
    EXPECT_EQ(project.SubStepFraction(), c.storedSubStepFraction) << c.name;

    // Reading the project back restores the defaults from the stored zeros, so the estimator
    // settings return exactly while seed and output folder come back empty.
    const tRunSettings back = tRunSettings::fromProject(project);
    EXPECT_EQ(back.estimator, c.estimator) << c.name;
    EXPECT_EQ(back.ageLimit, c.ageLimit) << c.name;
    EXPECT_EQ(back.subStepFraction, c.subStepFraction) << c.name;
    EXPECT_FALSE(back.seed) << c.name;
    EXPECT_FALSE(back.outputFolder) << c.name;
  }
}

// The one check the command line, the main window and the run share, on a model of 200 x 100
// x 40 m.
TEST(RunSettings, TheOneCheckNamesTheFirstSettingARunCannotUse) {
  // The model spans 0 to 200 m in x, 0 to 100 m in y and 0 to 40 m in z; box edges equal to these
  // limits are accepted.
  const tPosMeter extent{200.0, 100.0, 40.0};
  struct Case {
    const char* name;
    void (*change)(tRunSettings&);
    const char* problem;  // nullptr: accepted
  };
  // Each case changes one setting of the usable baseline set in the loop below, so the problem it
  // names is the first and only one; the baseline box of 61 to 62 m in x explains the 63 over 62
  // in the inverted case. A duration of 900 s holds one whole interval of 600 s and passes, while
  // 300 s holds none. Sub-step fractions of exactly 0.001 and 0.1 pass, so both bounds are
  // inclusive, and NaN is refused like any value outside them.
  const Case cases[] = {
      {"usable", [](tRunSettings&) {}, nullptr},
      {"a box touching the model's edges",
       [](tRunSettings& s) { s.detector = {0, 200, 0, 100, 0, 40}; }, nullptr},
      {"interval 0", [](tRunSettings& s) { s.outputInterval = 0; },
       "The output interval must be at least 1 s; 0 s cannot divide a run"},
      {"negative duration", [](tRunSettings& s) { s.duration = -1; },
       "The simulation duration cannot be negative (-1 s)"},
      {"a duration shorter than the interval", [](tRunSettings& s) { s.duration = 300; },
       "The simulation duration of 300 s holds no whole output interval of 600 s, so the run "
       "would write no output; make the duration at least the output interval"},
      {"a duration of one and a half intervals", [](tRunSettings& s) { s.duration = 900; },
       nullptr},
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
      {"beyond any number",
       [](tRunSettings& s) { s.detector.xMax = std::numeric_limits<double>::infinity(); },
       "The detector box along x is not a finite range (61 to INF)"},
      {"an age limit below a second", [](tRunSettings& s) { s.ageLimit = 0.5; },
       "A particle's age limit must be at least 1 s (0.5 s)"},
      {"the finest sub-step", [](tRunSettings& s) { s.subStepFraction = 0.001; }, nullptr},
      {"the coarsest sub-step", [](tRunSettings& s) { s.subStepFraction = 0.1; }, nullptr},
      {"a sub-step of half the time scale", [](tRunSettings& s) { s.subStepFraction = 0.5; },
       "The reflecting estimator's sub-step must lie between 0.001 and 0.1 of the Lagrangian "
       "time scale (0.5 requested)"},
      {"no sub-step",
       [](tRunSettings& s) { s.subStepFraction = std::numeric_limits<double>::quiet_NaN(); },
       "The reflecting estimator's sub-step must lie between 0.001 and 0.1 of the Lagrangian "
       "time scale (NAN requested)"},
  };
  for (const Case& c : cases) {
    tRunSettings settings;
    // The baseline: a small box inside the model, 1000 particles and a duration of two whole
    // intervals; particles per pass, threads, age limit and sub-step keep the values of a new
    // tRunSettings.
    settings.detector = {61, 62, 33, 35, 6, 8};
    settings.particleCount = 1000;
    settings.outputInterval = 600;
    settings.duration = 1200;
    c.change(settings);
    const std::optional<std::string> problem = runSettingsProblem(settings, extent);
    if (c.problem == nullptr) {
      // The streamed text is built only when the expectation fails, that is when problem holds a
      // value, so the dereference never meets an empty optional.
      EXPECT_FALSE(problem) << c.name << ": " << *problem;
    } else {
      // value_or turns an unexpected acceptance into the word accepted in the failure message.
      EXPECT_EQ(problem.value_or("accepted"), c.problem) << c.name;
    }
  }
}

// The check with the object codes, on a model of 6 x 6 x 4 cells of 2 m whose ground emits
// around a block of obstacles at x 4 to 8 m, y 4 to 8 m, z 0 to 4 m.
TEST(RunSettings, TheCheckWithTheObjectCodesRefusesBoxesInObstaclesAndModelsWithoutEmitters) {
  // Six by six by four cells of 2 m: the model spans 12 m in x and y and 8 m in z.
  const tGridGeometry geometry(test::uniformHeader(6, 6, 4));
  // Builds the object codes for one ground code, so each case can vary only what the ground around
  // the block holds.
  const auto codes = [](std::int64_t aGround) {
    t3DArrayInt64 objects(6, 6, 4);
    for (std::int32_t i = 0; i < 6; ++i) {
      for (std::int32_t j = 0; j < 6; ++j) {
        for (std::int32_t k = 0; k < 4; ++k) {
          // Cells 2 and 3 along x and y cover 4 to 8 m, and layers 0 and 1 cover 0 to 4 m, which
          // gives the block named above.
          const bool block = i >= 2 && i <= 3 && j >= 2 && j <= 3 && k <= 1;
          objects(i, j, k) = block ? kObstacleCode : (k == 0 ? aGround : kFreeAirCode);
        }
      }
    }
    return objects;
  };
  const char* const inObstacles =
      "The detector box (x {} m, y {} m, z {} m) lies wholly inside obstacles: no particle can "
      "be released in open air, so a run cannot give a footprint";
  // Ground code 11 is above 10 and emits; 10 and the free-air code do not, which the last two
  // cases use.
  const std::string noEmitter =
      "The model has no emitter cell (an inner cell below the top layer whose object code is "
      "above 10): no particle can reach a source, so a run cannot give a footprint";
  struct Case {
    const char* name;
    tDetector box;
    std::int64_t ground;  // the object code of the ground around the block
    std::string problem;  // empty: accepted
  };
  // Fills the three {} markers of the message in order with the x, y and z ranges, each replace
  // taking the first marker left.
  const auto inside = [&](const char* x, const char* y, const char* z) {
    std::string text = inObstacles;
    for (const char* range : {x, y, z}) text.replace(text.find("{}"), 2, range);
    return text;
  };
  // A box from 6 to 10 m in x and y lies half in the block and half in open air, and is accepted:
  // only a box wholly inside obstacles is refused.
  const Case cases[] = {
      {"open air above the emitting ground", {8, 10, 8, 10, 1, 3}, 11, ""},
      {"inside the block",
       {4.5, 7.5, 4.5, 7.5, 0.5, 3.5},
       11,
       inside("4.5 to 7.5", "4.5 to 7.5", "0.5 to 3.5")},
      // A box that only touches the open cells around the block releases nothing there.
      {"the block to its faces", {4, 8, 4, 8, 0, 4}, 11, inside("4 to 8", "4 to 8", "0 to 4")},
      {"partly in the block", {6, 10, 6, 10, 1, 3}, 11, ""},
      {"a ground that does not emit", {8, 10, 8, 10, 1, 3}, 10, noEmitter},
      {"no ground code at all", {8, 10, 8, 10, 1, 3}, kFreeAirCode, noEmitter},
  };
  for (const Case& c : cases) {
    tRunSettings settings;
    settings.detector = c.box;
    settings.particleCount = 1000;
    settings.outputInterval = 600;
    settings.duration = 1200;
    const std::optional<std::string> problem =
        runSettingsProblem(settings, geometry, codes(c.ground));
    EXPECT_EQ(problem.value_or(""), c.problem) << c.name;
  }
  // The checks without the codes come first, in the same words.
  tRunSettings inverted;
  // This box is inverted along x and also lies within the block, so it would fail both kinds of
  // check; equal results show that the extent-only check answers first.
  inverted.detector = {5, 4, 4, 8, 0, 4};
  inverted.particleCount = 1000;
  inverted.outputInterval = 600;
  inverted.duration = 1200;
  EXPECT_EQ(runSettingsProblem(inverted, geometry, codes(11)),
            runSettingsProblem(inverted, geometry.extent()));
}

}  // namespace
}  // namespace drovelin
