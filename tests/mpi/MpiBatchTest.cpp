/*
 * Runs a batch of three projects once in a single process and once on two MPI ranks, both with
 * seed 5. It then compares the exit codes, the summary text, every output file of the runs that
 * succeed, and the summary tables without their seconds field. The single run's outputs are
 * renamed first, so the ranks write to the same names afresh.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "cli/SmallFlatProject.h"
#include "mpi/MpiJob.h"
#include "mpi/RunOutputs.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::MpiJob;

// Whole runs go to the ranks; each is the run one process makes with the same seed.
TEST(MpiBatch, SpreadsTheRunsOverTheRanksWithTheOutputsOfOneProcess) {
  ScratchDir dir;
  test::makeBatchOfThree(dir.root());
  const std::string jobs = dir.path("jobs.csv");
  const CliResult single = test::runCli(dir.root(), {"batch", jobs, "--seed", "5"});
  // Exit code 1 is expected because one of the three rows fails.
  ASSERT_EQ(single.exitCode, 1) << single.err;
  // Moving the outputs aside keeps the ranked run from finding earlier files under the same names.
  fs::rename(dir.file("jobs"), dir.file("single"));
  fs::rename(dir.file("jobs_summary.csv"), dir.file("single_summary.csv"));

  const CliResult ranks =
      MpiJob::run(dir.root(), MpiJob::onRanks(2, {"batch", jobs, "--seed", "5", "--threads", "1"}));
  EXPECT_EQ(ranks.exitCode, 1) << ranks.out << ranks.err;
  EXPECT_NE(ranks.out.find("Summary of 3 runs (2 done, 1 failed)"), std::string::npos) << ranks.out;
  EXPECT_NE(ranks.out.find("[2/3] failed, row 3: " + dir.path("broken.tra")), std::string::npos);
  // Only these two runs are compared file by file; the failing row is left out.
  for (const char* run : {"001_a", "003_b"}) {
    const auto expected = test::outputsIn(dir.file("single") / run);
    const auto written = test::outputsIn(dir.file("jobs") / run);
    ASSERT_EQ(test::namesOf(written), test::namesOf(expected)) << run;
    for (const auto& [name, bytes] : expected) {
      EXPECT_TRUE(written.at(name) == bytes) << run << "/" << name << " differs";
    }
  }
  // The same lines, but for the seconds the runs took.
  const auto withoutSeconds = [](const fs::path& aSummary) {
    std::string text;
    for (const std::string& line : test::splitLines(readBytes(aSummary))) {
      // withoutField removes field 5 of each line before the two summaries are compared.
      text += test::withoutField(line, 5) + "\n";
    }
    return text;
  };
  EXPECT_EQ(withoutSeconds(dir.file("jobs_summary.csv")),
            withoutSeconds(dir.file("single_summary.csv")));
}

}  // namespace
}  // namespace drovelin
