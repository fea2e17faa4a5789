#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "modeldata/DemoModelGenerator.h"
#include "modeldata/u_ZDXFile.h"
#include "run/RunFixture.h"
#include "run/tOutputFolder.h"
#include "run/tOutputFolderPolicy.h"
#include "run/tRunFileNames.h"
#include "run/tRunInputs.h"
#include "run/tRunStartTime.h"
#include "run/tRunSummary.h"
#include "run/tSimulationRun.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// The names of the files in a folder, sorted.
std::vector<std::string> fileNames(const fs::path& aFolder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(aFolder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SimulationRun, OutputFolderIsBesideTheModelDataFolderButNeverInTheRoot) {
  const struct {
    const char* modelFile;
    fs::path folder;
  } cases[] = {
      {"/p/out/atm/a.ZDX", "/p/out/trajectory"},
      {"/p/out/./atm/../atm/a.ZDX", "/p/out/trajectory"},
      {"atm/a.ZDX", fs::current_path() / "trajectory"},
      // One level up would be the root of the file system: the folder goes beside the file.
      {"/data/a.ZDX", "/data/trajectory"},
      {"/a.ZDX", "/trajectory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tOutputFolder::besideModel(c.modelFile), c.folder) << c.modelFile;
  }
  tRunSettings settings;
  settings.modelFile = "/p/out/atm/a.ZDX";
  EXPECT_EQ(tOutputFolder::of(settings), fs::path("/p/out/trajectory"));
  settings.outputFolder = "/elsewhere/./runs";
  EXPECT_EQ(tOutputFolder::of(settings), fs::path("/elsewhere/runs"));
}

// Runs as the window does: what an earlier run left in the folder is replaced.
void runReplacing(tSimulationRun& aRun, const tRunSettings& aSettings) {
  tRunInputs inputs(aSettings);
  inputs.claimOutputFolder(tOutputFolderPolicy(tOutputFolderPolicy::tMode::Replace));
  aRun.Execute(inputs);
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
  tRunSettings settings = test::smallRun(dir);
  settings.outputInterval = c.interval;
  settings.duration = c.duration;
  settings.particleCount = c.particles;
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  try {
    runReplacing(run, settings);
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
  tRunSettings settings = test::smallRun(dir);
  dir.write("model/atm/Flat.ZDX", "not a header\r\n");
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  EXPECT_THROW(runReplacing(run, settings), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir.path("model/trajectory")));
}

TEST(SimulationRun, FramesTheMainLoopWithTheSummariesAndKeepsTheTotals) {
  test::FormatSettingsGuard settings(platform::FormatSettings::usEnglishOutput());
  ScratchDir dir;
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  runReplacing(run, test::smallRun(dir));

  const std::vector<std::string>& lines = channel.lines;
  const std::vector<std::string> start = tRunSummary::startLines(runStartTime());
  ASSERT_GT(lines.size(), start.size() + 7);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), start);
  EXPECT_EQ(lines[4], "Loading resolved scale parameters...");
  const tRunTotals& totals = run.totals();
  const auto finished = std::find_if(lines.begin(), lines.end(), [](const std::string& aLine) {
    return aLine.rfind("Simulation finished: ", 0) == 0;
  });
  ASSERT_GE(std::distance(lines.begin(), finished), 2);
  ASSERT_GE(std::distance(finished, lines.end()), 5);
  const std::vector<std::string> finish(finished - 2, finished + 5);
  EXPECT_EQ(finish[0], "");
  EXPECT_EQ(finish[1], tRunSummary::kSeparatorLine);
  EXPECT_EQ(finish[4], "Total amount of particles through emitter: " +
                           std::to_string(totals.particlesInTarget));
  EXPECT_EQ(finish[5], "Total amount of particles simulated: 300");
  EXPECT_EQ(finish[6], tRunSummary::kSeparatorLine);

  EXPECT_EQ(totals.particlesRequested, 300);
  EXPECT_EQ(totals.particlesReleased, 300);
  EXPECT_GT(totals.particlesInTarget, 0);
  EXPECT_GE(totals.subSteps, totals.particlesReleased);
  EXPECT_EQ(totals.threads, 1);
  EXPECT_FALSE(totals.stoppedByUser);
  EXPECT_TRUE(fs::exists(dir.path("model/trajectory/logFile.log")));
}

// A model written cell by cell into <scratch>/model/atm, with the date, time and project a run
// reads from its header: 10 x 6 x 6 cells of 2 m.
tRunSettings modelOfCells(const ScratchDir& aDir, const test::CellFunction& aCells) {
  TZDXFile header = test::uniformHeader(10, 6, 6);
  header.simdate = "21.06.2018";
  header.simtime = "06:00:00";
  header.projectname = "cells";
  header.nameVars.assign(static_cast<std::size_t>(header.numberVars), "variable");
  std::filesystem::create_directories(aDir.path("model/atm"));
  test::writeValuesFile(header, aDir.file("model/atm/cells.ZDT"), aCells);
  const tRunSettings settings =
      test::shortRun(aDir.path("model/atm/cells.ZDX"), {4, 6, 4, 8, 8, 10}, 200, 3);
  header.WriteFile(settings.modelFile);
  return settings;
}

// Settings that cannot give a footprint are refused with the check's own words before the run
// writes anything: the box's place among the obstacles and emitters is known from the values
// file.
TEST(SimulationRun, ABoxInObstaclesOrAModelWithoutEmittersIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    tRunSettings (*prepare)(const ScratchDir&);
    const char* reason;
  };
  const Case cases[] = {
      {"a box inside a building",
       [](const ScratchDir& aDir) {
         tRunSettings settings = test::smallRun(aDir);
         DemoModelGenerator::write(settings.modelFile, DemoModelOptions{});  // canyons
         settings.detector = {14, 16, 14, 16, 1, 5};
         return settings;
       },
       "lies wholly inside obstacles"},
      {"a model that emits nowhere",
       [](const ScratchDir& aDir) { return modelOfCells(aDir, test::calmTurbulence); },
       "The model has no emitter cell"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const tRunSettings settings = c.prepare(dir);
    test::RecordingChannel channel;
    tSimulationRun run(channel);
    try {
      runReplacing(run, settings);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.name << ": " << error.what();
    }
    EXPECT_FALSE(fs::exists(dir.path("model/trajectory"))) << c.name;
    EXPECT_TRUE(channel.lines.empty()) << c.name;
  }
}

// Calm air over emitting ground: in 5 s no particle comes down from 8 m.
test::CellValues calmOverEmittingGround(int i, int j, int k) {
  test::CellValues cell = test::calmTurbulence(i, j, k);
  cell.object = k == 0 ? 11.0 : 0.0;
  return cell;
}

// A strong wind along x over ground that emits only near the downwind end: traced backwards,
// every particle leaves the model upwind long before the end of an interval.
test::CellValues windAwayFromTheEmitters(int i, int /*j*/, int k) {
  return {i == 8 && k == 0 ? 11.0 : 0.0, 8.0, 0.0, 0.0, 0.01, 0.001};
}

// A run without an arrival says so after its summary and names the likely causes, telling
// whether a longer run would help.
TEST(SimulationRun, ARunWithoutArrivalsSaysSoAndNamesTheLikelyCauses) {
  struct Case {
    const char* name;
    test::CellFunction cells;
    std::int32_t outputInterval;
    std::string lastCause;
  };
  const Case cases[] = {
      {"still travelling", calmOverEmittingGround, 5,
       "- the particles were traced back too short a time (5 s in all): 200 were still "
       "travelling at the end, and a longer output interval or duration gives them time."},
      {"all gone", windAwayFromTheEmitters, 30,
       "- not a too short time: after 30 s no particle was still travelling, so a longer "
       "duration would not help."},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    tRunSettings settings = modelOfCells(dir, c.cells);
    settings.outputInterval = c.outputInterval;
    settings.duration = c.outputInterval;
    test::RecordingChannel channel;
    tSimulationRun run(channel);
    runReplacing(run, settings);
    ASSERT_EQ(run.totals().particlesInTarget, 0) << c.name;

    const std::vector<std::string>& lines = channel.lines;
    const auto said = std::find(lines.begin(), lines.end(),
                                "No particle reached an emitter cell: every footprint of this "
                                "run is zero. Likely causes:");
    ASSERT_NE(said, lines.end()) << c.name;
    ASSERT_GE(lines.end() - said, 3) << c.name;
    EXPECT_EQ(*(said - 1), tRunSummary::kSeparatorLine) << "right after the summary";
    EXPECT_EQ(*(said + 1),
              "- the detector box lies inside an obstacle, or above ground with no emitter "
              "upwind within reach, so that the particles leave the model before they come "
              "down;")
        << c.name;
    EXPECT_EQ(*(said + 2), c.lastCause) << c.name;
  }
}

// A second run into the same folder says which files of the first it replaces, and its
// particle lists hold its own arrivals only; every run ends with its folder and its files.
TEST(SimulationRun, ASecondRunReplacesTheFirstsFilesSaysSoAndListsWhatItWrote) {
  // As two processes would, both runs start in the same settings and so name alike.
  test::FormatSettingsGuard sameSettings(platform::FormatSettings::usEnglishOutput());
  ScratchDir dir;
  const tRunSettings settings = test::smallRun(dir);
  const fs::path folder = dir.file("model/trajectory");
  test::RecordingChannel first;
  tSimulationRun firstRun(first);
  runReplacing(firstRun, settings);
  EXPECT_TRUE(std::none_of(first.lines.begin(), first.lines.end(), [](const std::string& aLine) {
    return aLine.rfind("The output folder ", 0) == 0;
  })) << "nothing to replace in a new folder";

  test::RecordingChannel second;
  tSimulationRun run(second);
  runReplacing(run, settings);
  const std::vector<std::string> names = fileNames(folder);
  const auto said =
      std::find(second.lines.begin(), second.lines.end(),
                "The output folder " + folder.string() + " holds " + std::to_string(names.size()) +
                    " file(s) of an earlier run that this run replaces:");
  ASSERT_NE(said, second.lines.end());
  for (std::size_t n = 0; n < names.size(); ++n) EXPECT_EQ(*(said + 1 + n), "  " + names[n]);

  std::int64_t records = 0;
  for (const std::string& name : names) {
    if (name.rfind("ParticleList_", 0) != 0) continue;
    std::ifstream list(folder / name);
    for (std::string line; std::getline(list, line);) {
      if (line.rfind("ParticleNr;", 0) != 0) ++records;
    }
  }
  EXPECT_EQ(records, run.totals().particlesInTarget) << "the second run's arrivals alone";

  const auto listed =
      std::find(second.lines.begin(), second.lines.end(), "Output folder: " + folder.string());
  ASSERT_NE(listed, second.lines.end());
  ASSERT_EQ(second.lines.end() - listed, static_cast<std::ptrdiff_t>(2 + names.size()));
  EXPECT_EQ(*(listed + 1), "Files written: " + std::to_string(names.size()));
  std::vector<std::string> written;
  for (const fs::path& file : run.monitor().files.written()) {
    written.push_back(file.filename().string());
    EXPECT_EQ(*(listed + 1 + written.size()), "  " + written.back());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, names);
}

TEST(SimulationRun, WritesIntoTheFolderTheSettingsName) {
  ScratchDir dir;
  tRunSettings settings = test::smallRun(dir);
  settings.outputFolder = dir.path("runs/first");
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  runReplacing(run, settings);
  EXPECT_TRUE(fs::exists(dir.path("runs/first/logFile.log")));
  EXPECT_FALSE(fs::exists(dir.path("model/trajectory")));
}

// A writer's temporary file whose process ended (a killed run) would stay beside the outputs for
// ever; a run removes those of its folder before it writes.
TEST(SimulationRun, RemovesTheTemporaryFilesOfKilledRunsFromItsFolder) {
  ScratchDir dir;
  const tRunSettings settings = test::smallRun(dir);
  const fs::path folder = tOutputFolder::of(settings);
  fs::create_directories(folder);
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const fs::path stale = folder / (".logFile.tmp-" + std::to_string(ended) + "-0.log");
  std::ofstream(stale) << "half a log";
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  runReplacing(run, settings);
  EXPECT_FALSE(fs::exists(stale));
}

// A run that fails at its first output leaves its own log, from its settings to the reason it
// stopped, instead of none (or an earlier run's "Simulation finished!" beside its partial files).
TEST(SimulationRun, AFailedRunLeavesItsOwnLogSayingWhyItStopped) {
  test::FormatSettingsGuard format(platform::FormatSettings::usEnglishOutput());
  ScratchDir dir;
  const tRunSettings settings = test::smallRun(dir);
  const fs::path folder = tOutputFolder::of(settings);
  std::string textOutput;
  tRunFileNames::forEachName(tRunInputs(settings).header(), settings.outputInterval,
                             settings.duration, [&](const std::string& aName) {
                               if (aName.ends_with("_packed.xml")) textOutput = aName;
                               return textOutput.empty();
                             });
  // A folder where the first text output should go makes its writing fail.
  fs::create_directories(folder / textOutput);
  test::RecordingChannel channel;
  tSimulationRun run(channel);
  EXPECT_ANY_THROW(runReplacing(run, settings));

  std::ifstream log(folder / "logFile.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().rfind("Detector xMin: 8", 0), 0u) << lines.front();
  EXPECT_EQ(lines.back().rfind("Simulation failed: ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(textOutput), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace drovelin
