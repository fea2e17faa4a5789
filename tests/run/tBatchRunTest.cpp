/*
 * Tests how the per-run results of a batch become its exit code, its tally and its result lines.
 * The first test feeds lists of statuses through resultsOf into batchExitCode. The second reads a
 * two-row jobs file and builds a queue whose last callable answers true from the start, which the
 * test treats as a stop asked for before the first run. It then checks that nothing was reported
 * and that both runs end as not run.
 */
#include "run/tBatchRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/tBatchJobs.h"
#include "run/tSimulationRun.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

using Status = tBatchResult::tStatus;

// Builds one result per status, each with an empty message, so that only the status can decide the
// exit code.
std::vector<tBatchResult> resultsOf(const std::vector<Status>& aStatuses) {
  std::vector<tBatchResult> results;
  for (const Status status : aStatuses) results.push_back({.status = status, .message = {}});
  return results;
}

// A batch stopped between two runs once ended with exit code 0, as if every run had been done.
TEST(BatchRun, ExitCodeSaysWhetherEveryRunWasDone) {
  // Each case pairs the statuses of a batch with its exit code: a NotRun after a Done counts as
  // stopped, like Stopped itself, while a Failed gives 1 even with a NotRun after it.
  const struct {
    std::vector<Status> statuses;
    int exitCode;
  } cases[] = {
      {{Status::Done, Status::Done}, 0},
      {{Status::Done, Status::Failed, Status::NotRun}, 1},
      {{Status::Done, Status::Stopped}, tSimulationRun::kExitStopped},
      {{Status::Done, Status::NotRun}, tSimulationRun::kExitStopped},
  };
  for (const auto& c : cases) {
    // The tally is printed with a failure so that it shows which case missed.
    EXPECT_EQ(batchExitCode(resultsOf(c.statuses)), c.exitCode)
        << batchTally(resultsOf(c.statuses));
  }
}

TEST(BatchRun, AStopBeforeTheFirstRunLeavesEveryRunNotRunAndNamed) {
  ScratchDir dir;
  dir.write("jobs.csv",
            "model,x_min,x_max,y_min,y_max,z_min,z_max,particles,interval,duration\r\n"
            "m.ZDX,1,2,1,2,1,2,10,600,1200\r\n"
            "m.ZDX,1,2,1,2,1,2,20,600,1200\r\n");
  const tBatchJobs jobs = tBatchJobs::read(dir.file("jobs.csv"));
  std::vector<std::string> reported;
  tBatchQueue queue(
      jobs, [&reported](const std::string& aLine) { reported.push_back(aLine); },
      [] { return true; });
  // Nothing in this test depends on the argument 1.
  queue.runHere(1);

  EXPECT_TRUE(reported.empty());
  const std::vector<tBatchResult> results = queue.results();
  EXPECT_EQ(batchTally(results), "2 not run");
  EXPECT_EQ(batchExitCode(results), tSimulationRun::kExitStopped);
  // The header is row 1, so the second job, at index 1, is row 3 of the file.
  EXPECT_EQ(batchResultLine(jobs.jobs()[1], results.size(), results[1]),
            "[2/2] not run, row 3, " + dir.path("m.ZDX"));
}

}  // namespace
}  // namespace drovelin
