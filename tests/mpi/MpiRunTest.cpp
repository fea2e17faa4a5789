#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "cli/SmallFlatProject.h"
#include "mpi/MpiJob.h"
#include "mpi/RunOutputs.h"
#include "project/u_tTRAFile.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::MpiJob;
using test::namesOf;
using test::outputsIn;
using test::splitLines;
using test::timeless;
using Args = std::vector<std::string>;

Args operator+(Args aFirst, const Args& aSecond) {
  aFirst.insert(aFirst.end(), aSecond.begin(), aSecond.end());
  return aFirst;
}

std::size_t occurrences(const std::string& aText, const std::string& aPart) {
  std::size_t count = 0;
  for (std::size_t at = aText.find(aPart); at != std::string::npos;
       at = aText.find(aPart, at + 1)) {
    ++count;
  }
  return count;
}

std::string projectIn(const fs::path& aFolder, const Args& aNewOptions) {
  const CliResult made = test::makeProject(aFolder, aNewOptions);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return (aFolder / "proj.tra").string();
}

struct EstimatorCase {
  const char* name;
  const char* estimator;
};

void PrintTo(const EstimatorCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class MpiRun : public testing::TestWithParam<EstimatorCase> {};

// Three passes of each of two intervals, so that the ranks' shares of later passes and the
// survivors of earlier ones must find their places in the particle lists; two threads in the
// one process, one on each rank.
TEST_P(MpiRun, TwoRanksWriteEveryFileOneProcessWrites) {
  ScratchDir dir;
  const std::string project = projectIn(dir.root(), test::smallRunWith(GetParam().estimator));
  const Args run = {"run", project, "--seed", "7", "--particles-per-pass", "1500"};
  const CliResult single = test::runCli(dir.root(), run + Args{"--threads", "2"});
  ASSERT_EQ(single.exitCode, 0) << single.err;
  fs::rename(dir.file("model/trajectory"), dir.file("single"));

  const CliResult ranks = MpiJob::run(dir.root(), MpiJob::onRanks(2, run + Args{"--threads", "1"}));
  ASSERT_EQ(ranks.exitCode, 0) << ranks.out << ranks.err;
  const auto expected = outputsIn(dir.file("single"));
  const auto written = outputsIn(dir.file("model/trajectory"));
  ASSERT_EQ(namesOf(written), namesOf(expected));
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(written.at(name) == bytes) << name << " differs";
  }
  EXPECT_GT(
      occurrences(expected.at("ParticleList_2015-06-23 14.00.00_Drovelin demo.csv"), "ParticleNr;"),
      2u);
  // Rank 0 alone speaks, as the one process does; the statistics count both ranks.
  EXPECT_EQ(timeless(ranks.out), timeless(single.out));
  EXPECT_NE(ranks.err.find("(2 threads)"), std::string::npos) << ranks.err;
  EXPECT_NE(ranks.err.find("mpi statistics: 2 ranks"), std::string::npos) << ranks.err;
}

INSTANTIATE_TEST_SUITE_P(Estimators, MpiRun,
                         testing::Values(EstimatorCase{"Specified", "specified"},
                                         EstimatorCase{"Reflecting", "reflecting"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  // Prepares the scratch folder and gives mpirun's arguments.
  std::function<Args(const fs::path&)> prepare;
  std::vector<std::string> onStandardError;  // each once, the run's error block among them
};

void PrintTo(const FailureCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

// A project that names its model data by a path relative to the folder it runs in.
void relativeProject(const fs::path& aFolder) {
  projectIn(aFolder, test::kSmallRun);
  tTRAFile project;
  project.LoadFromFile((aFolder / "proj.tra").string());
  project.setZDXFile("model/atm/Flat.ZDX");
  project.SaveToFile((aFolder / "proj.tra").string());
}

const Args kRunArgs = {"run", "proj.tra", "--seed", "3", "--threads", "1"};

class MpiRunFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(MpiRunFailures, EndEveryRankWithTheErrorNamedOnce) {
  ScratchDir dir;
  const CliResult job = MpiJob::run(dir.root(), GetParam().prepare(dir.root()));
  EXPECT_EQ(job.exitCode, 1) << job.out << job.err;
  for (const std::string& text : GetParam().onStandardError) {
    EXPECT_EQ(occurrences(job.err, text), 1u) << text << " in\n" << job.err;
  }
  // Standard output keeps the run's messages; the news of failure all goes to standard error.
  EXPECT_EQ(job.out.find("** "), std::string::npos) << job.out;
}

INSTANTIATE_TEST_SUITE_P(
    MpiRun, MpiRunFailures,
    testing::Values(
        // Every rank reads the project, and every rank fails alike.
        FailureCase{
            "NoProject",
            [](const fs::path& aFolder) {
              return MpiJob::onRanks(2, {"run", (aFolder / "none.tra").string(), "--threads", "1"});
            },
            {"drovelin-mpi: cannot read ",
             "none.tra: no such file (expected a project file (.tra))"}},
        // The model data of rank 1's folder has no values file: rank 1 fails while loading
        // them, rank 0 learns it when the first pass's particles are counted.
        FailureCase{"RankOneWithoutModelValues",
                    [](const fs::path& aFolder) {
                      relativeProject(aFolder / "a");
                      fs::create_directories(aFolder / "b/model/atm");
                      fs::copy(aFolder / "a/model/atm/Flat.ZDX", aFolder / "b/model/atm");
                      fs::copy(aFolder / "a/proj.tra", aFolder / "b");
                      return MpiJob::inFolders({aFolder / "a", aFolder / "b"}, kRunArgs);
                    },
                    {"drovelin-mpi: the run failed: on rank 1 of 2: ",
                     "** Thread raised exception in : [IoError] on rank 1 of 2: "}},
        // Rank 0 cannot replace the first particle list, a folder that holds a file, while it
        // takes in rank 1's arrivals; rank 1 learns it when it next meets rank 0.
        FailureCase{
            "RankZeroCannotWriteAParticleList",
            [](const fs::path& aFolder) {
              relativeProject(aFolder);
              const fs::path list = aFolder / "model/trajectory" /
                                    "ParticleList_2015-06-23 14.00.00_Drovelin demo.csv";
              fs::create_directories(list);
              std::ofstream(list / "kept");
              Args args = kRunArgs;
              args.push_back("--overwrite");
              return MpiJob::inFolders({aFolder, aFolder}, args);
            },
            {"drovelin-mpi: the run failed: ", "** Thread raised exception in : [IoError] "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MpiRunStop, CtrlCOnOneRankStopsEveryRankWithCompleteOutputs) {
  ScratchDir dir;
  // Many short intervals: the stop comes long before the last.
  const std::string project = projectIn(
      dir.root(),
      {"--estimator", "specified", "--particles", "2000", "--interval", "1", "--duration", "2000"});
  test::CliProcess job(dir.root(), MpiJob::mpiexec(),
                       MpiJob::onRanks(2, {"run", project, "--seed", "3", "--threads", "1"}));
  ASSERT_TRUE(job.waitForLineStartingWith("Calculating output 2 of 2000..."));
  const pid_t rankOne = MpiJob::rankProcess(job.pid(), 1);
  ASSERT_GT(rankOne, 0);
  kill(rankOne, SIGINT);
  const CliResult run = job.finish();

  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_EQ(occurrences(run.out, "Simulation stopped by the user!"), 1u);
  const std::vector<std::string> log =
      splitLines(readBytes(dir.file("model/trajectory/logFile.log")));
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[log.size() - 5], "Simulation stopped by the user!");
  const auto intervalLines = static_cast<std::size_t>(log.size() - 5 - 8);
  EXPECT_LT(intervalLines, 2000u);
  std::size_t textOutputs = 0;
  for (const auto& entry : fs::directory_iterator(dir.file("model/trajectory"))) {
    if (entry.path().filename().string().ends_with("_packed.xml")) ++textOutputs;
  }
  EXPECT_EQ(textOutputs, intervalLines);
}

}  // namespace
}  // namespace drovelin
