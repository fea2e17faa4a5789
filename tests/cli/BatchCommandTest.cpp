/*
 * Runs the command-line program's batch command on a jobs file of three projects, one of them
 * broken. Checks the progress lines, the exit code and the summary CSV, how a second batch treats
 * finished runs, and that an unreadable jobs file stops everything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "cli/SmallFlatProject.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::splitLines;
using Lines = std::vector<std::string>;

// Splits each line at every comma with no quoting, so a field that holds a comma would come apart.
std::vector<Lines> csvLines(const fs::path& aFile) {
  std::vector<Lines> rows;
  for (const std::string& line : splitLines(readBytes(aFile))) {
    Lines fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(',', start)) != std::string::npos; start = end + 1) {
      fields.push_back(line.substr(start, end - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

// "Total amount of particles through emitter: N" of a run's log.
std::string arrivalsInLog(const fs::path& aFolder) {
  const std::string prefix = "Total amount of particles through emitter: ";
  for (const std::string& line : splitLines(readBytes(aFolder / "logFile.log"))) {
    // rfind with a start position of 0 matches only at the line's start.
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  // "none" never equals a count, so a log without the line makes the comparison fail instead of
  // throwing.
  return "none";
}

TEST(CliBatch, RunsTheGoodRunsReportsTheBrokenOneAndFailsTheBatch) {
  ScratchDir dir;
  test::makeBatchOfThree(dir.root());
  const std::string jobs = dir.path("jobs.csv");
  const CliResult batch = test::runCli(dir.root(), {"batch", jobs, "--seed", "5"});

  EXPECT_EQ(batch.exitCode, 1) << batch.err;
  const Lines out = splitLines(batch.out);
  // [k/3] is the job's place in the jobs file and "row" is its line there, the header being row 1,
  // so job k sits on row k + 1.
  ASSERT_EQ(out.size(), 4u) << batch.out;
  // The run with the most work first: the broken project has none to speak of.
  // Each line names the jobs file's row and the run's folder.
  EXPECT_EQ(out[0].rfind("[1/3] done, row 2, " + dir.path("a.tra") + ": ", 0), 0u) << out[0];
  EXPECT_TRUE(out[0].ends_with("outputs in " + dir.path("jobs/001_a"))) << out[0];
  EXPECT_EQ(out[1].rfind("[3/3] done, row 4, " + dir.path("b.tra") + ": ", 0), 0u) << out[1];
  EXPECT_EQ(out[2], "[2/3] failed, row 3: " + dir.path("broken.tra") +
                        ": the project names no model data file");
  EXPECT_EQ(out[3], "Summary of 3 runs (2 done, 1 failed): " + dir.path("jobs_summary.csv"));

  const std::vector<Lines> summary = csvLines(dir.file("jobs_summary.csv"));
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0],
            (Lines{"job", "input", "status", "arrivals", "output", "seconds", "message"}));
  // Rows 1 and 3 are the two good jobs. Each one's arrivals column must match the count its own
  // log reports.
  for (const std::size_t row : {1u, 3u}) {
    EXPECT_EQ(summary[row][2], "done");
    const fs::path folder = summary[row][4];
    EXPECT_EQ(summary[row][3], arrivalsInLog(folder)) << folder;
    EXPECT_NE(summary[row][3], "0");
  }
  EXPECT_EQ(summary[1][4], dir.path("jobs/001_a"));
  EXPECT_EQ(summary[3][4], dir.path("jobs/003_b"));
  EXPECT_EQ(summary[2][2], "failed");
  EXPECT_EQ(summary[2][6], dir.path("broken.tra") + ": the project names no model data file");
  EXPECT_FALSE(fs::exists(dir.file("model/trajectory")));

  // A second batch leaves the first one's outputs as they are, and its summary still tells
  // what they hold.
  const CliResult again = test::runCli(dir.root(), {"batch", jobs});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.out.find("[1/3] already done, row 2, " + dir.path("a.tra") + ": " +
                           summary[1][3] + " arrivals, outputs in " + dir.path("jobs/001_a")),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("Summary of 3 runs (2 already done, 1 failed)"), std::string::npos)
      << again.out;
  const std::vector<Lines> second = csvLines(dir.file("jobs_summary.csv"));
  ASSERT_EQ(second.size(), 4u);
  for (const std::size_t row : {1u, 3u}) {
    EXPECT_EQ(second[row][2], "already done");
    EXPECT_EQ(second[row][3], summary[row][3]);
    EXPECT_EQ(second[row][4], summary[row][4]);
  }
  EXPECT_EQ(second[2][2], "failed");
}

// The jobs file is checked as a whole before any run starts, so a bad header leaves no summary
// file behind.
TEST(CliBatch, AJobsFileItCannotReadStopsTheBatchBeforeAnyRun) {
  ScratchDir dir;
  dir.write("jobs.csv", "project,colour\r\na.tra,red\r\n");
  const CliResult batch = test::runCli(dir.root(), {"batch", dir.path("jobs.csv")});
  EXPECT_EQ(batch.exitCode, 1);
  EXPECT_NE(batch.err.find("jobs.csv:1: the header names an unknown column \"colour\""),
            std::string::npos)
      << batch.err;
  EXPECT_FALSE(fs::exists(dir.file("jobs_summary.csv")));
}

}  // namespace
}  // namespace drovelin
