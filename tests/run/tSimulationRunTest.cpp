#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeldata/DemoModelGenerator.h"
#include "run/RunFixture.h"
#include "run/tRunStartTime.h"
#include "run/tRunSummary.h"
#include "run/tSimulationRun.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

TEST(SimulationRun, OutputFolderIsBesideTheModelDataFolder) {
  EXPECT_EQ(tSimulationRun::outputFolder("/p/out/atm/a.ZDX"), fs::path("/p/out/trajectory"));
  EXPECT_EQ(tSimulationRun::outputFolder("/p/out/./atm/../atm/a.ZDX"),
            fs::path("/p/out/trajectory"));
  EXPECT_EQ(tSimulationRun::outputFolder("atm/a.ZDX"), fs::current_path() / "trajectory");
}

// A small flat model whose ground emits everywhere, in <scratch>/model/atm.
tRunSettings smallRun(const ScratchDir& aDir) {
  DemoModelOptions model;
  model.preset = DemoModelOptions::Preset::Flat;
  model.gridsI = 8;
  model.gridsJ = 6;
  model.gridsK = 4;
  tRunSettings settings;
  settings.modelFile = aDir.path("model/atm/Flat.ZDX");
  DemoModelGenerator::write(settings.modelFile, model);
  settings.detector = {8, 10, 4, 8, 3, 5};
  settings.particleCount = 300;
  settings.outputInterval = 5;
  settings.duration = 5;
  settings.seed = 11;
  settings.threads = 1;
  return settings;
}

struct RejectedCase {
  const char* name;
  std::int32_t interval;
  std::int32_t duration;
  std::int64_t particles;
  const char* reason;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const RejectedCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class RejectedSettings : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedSettings, BeforeAnythingIsWritten) {
  const RejectedCase& c = GetParam();
  ScratchDir dir;
  tRunSettings settings = smallRun(dir);
  settings.outputInterval = c.interval;
  settings.duration = c.duration;
  settings.particleCount = c.particles;
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  try {
    run.Execute(settings);
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
  }
  EXPECT_FALSE(fs::exists(dir.path("model/trajectory")));
  EXPECT_TRUE(channel.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    SimulationRun, RejectedSettings,
    testing::Values(RejectedCase{"ZeroInterval", 0, 1200, 300, "output interval"},
                    RejectedCase{"NegativeInterval", -600, 1200, 300, "output interval"},
                    RejectedCase{"NegativeDuration", 600, -1, 300, "duration"},
                    RejectedCase{"NoParticles", 600, 1200, 0, "particle"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulationRun, AnUnreadableModelHeaderIsRejectedBeforeAnythingIsWritten) {
  ScratchDir dir;
  tRunSettings settings = smallRun(dir);
  dir.write("model/atm/Flat.ZDX", "not a header\r\n");
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  EXPECT_THROW(run.Execute(settings), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir.path("model/trajectory")));
}

TEST(SimulationRun, FramesTheMainLoopWithTheSummariesAndKeepsTheTotals) {
  test::FormatSettingsGuard settings(platform::FormatSettings::usEnglishOutput());
  ScratchDir dir;
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  run.Execute(smallRun(dir));

  const std::vector<std::string>& lines = channel.lines;
  const std::vector<std::string> start = tRunSummary::startLines(runStartTime());
  ASSERT_GT(lines.size(), start.size() + 7);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), start);
  EXPECT_EQ(lines[4], "Loading resolved scale parameters...");
  const tRunTotals& totals = run.totals();
  const std::vector<std::string> finish(lines.end() - 7, lines.end());
  EXPECT_EQ(finish[2].rfind("Simulation finished: ", 0), 0u);
  EXPECT_EQ(finish[4], "Total amount of particles through emitter: " +
                           std::to_string(totals.particlesInTarget));
  EXPECT_EQ(finish[5], "Total amount of particles simulated: 300");

  EXPECT_EQ(totals.particlesRequested, 300);
  EXPECT_EQ(totals.particlesReleased, 300);
  EXPECT_GT(totals.particlesInTarget, 0);
  EXPECT_GE(totals.subSteps, totals.particlesReleased);
  EXPECT_EQ(totals.threads, 1);
  EXPECT_FALSE(totals.stoppedByUser);
  EXPECT_TRUE(fs::exists(dir.path("model/trajectory/logFile.log")));
}

TEST(SimulationRun, WritesIntoTheFolderTheSettingsName) {
  ScratchDir dir;
  tRunSettings settings = smallRun(dir);
  settings.outputFolder = dir.path("runs/first");
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  run.Execute(settings);
  EXPECT_TRUE(fs::exists(dir.path("runs/first/logFile.log")));
  EXPECT_FALSE(fs::exists(dir.path("model/trajectory")));
}

}  // namespace
}  // namespace drovelin
