/*
 * Adds the "batch" subcommand, whose callback reads the jobs file with the optional seed, runs
 * every job through a tBatchQueue on the chosen threads while SIGINT is watched, and then
 * summarises. Results pass from the queue to summariseBatch, which writes the summary file, prints
 * the runs a stop left undone and returns the batch's exit code. A nonzero code is thrown as
 * CLI::RuntimeError, so runCommandLine returns it without printing a failure line of its own.
 */
#include "cli/BatchCommand.h"

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>

#include "cli/RunOptions.h"
#include "cli/StopSignals.h"

namespace drovelin::cli {

namespace {

void runBatch(const BatchOptions& options) {
  const tBatchJobs jobs = tBatchJobs::read(options.jobsFile, options.seed);
  // Kept alive until runBatch returns, so SIGINT stays watched for the whole queue run; the queue
  // only sees it through stopRequested.
  const StopSignals stopSignals({SIGINT});
  const std::function<bool()> stopRequested = [] { return StopSignals::received(); };
  const std::function<void(const std::string&)> report = printBatchLine;
  tBatchQueue queue(jobs, report, stopRequested);
  queue.runHere(options.threads);
  // The lines and the summary are already printed, so the error carries nothing but the code for
  // runCommandLine to return.
  if (const int exitCode = summariseBatch(jobs, queue); exitCode != 0) {
    throw CLI::RuntimeError(exitCode);
  }
}

}  // namespace

void printBatchLine(const std::string& aLine) {
  std::cout << aLine << std::endl;
}

int summariseBatch(const tBatchJobs& aJobs, const tBatchQueue& aQueue) {
  const std::vector<tBatchResult> results = aQueue.results();
  writeBatchSummary(aJobs, results);
  // What a stop left undone, to run again: the summary file lists it too.
  for (std::size_t n = 0; n < results.size(); ++n) {
    // results[n] is paired with aJobs.jobs()[n], so the queue's results must be in the jobs file's
    // order.
    if (results[n].status == tBatchResult::tStatus::NotRun) {
      printBatchLine(batchResultLine(aJobs.jobs()[n], results.size(), results[n]));
    }
  }
  std::cout << "Summary of " << results.size() << " runs (" << batchTally(results)
            << "): " << aJobs.summaryFile().string() << std::endl;
  return batchExitCode(results);
}

void BatchOptions::addTo(CLI::App& aCommand, const std::string& aThreadsHelp) {
  aCommand.add_option("JOBS", jobsFile, "jobs file, JOBS.csv (see the README)")->required();
  addSeedOption(aCommand, seed,
                "seed of the first run; the run on the jobs file's line n of runs takes SEED + n "
                "- 1 unless the file gives it one (default: from the clock)");
  addThreadsOption(aCommand, threads, aThreadsHelp);
}

void addBatchCommand(CLI::App& app) {
  // Shared with the callback so the options outlive this function until parsing fills them and the
  // callback reads them.
  auto options = std::make_shared<BatchOptions>();
  CLI::App* command = app.add_subcommand(
      "batch",
      "Run every run of a jobs file, the most work first, each into its own folder; a line per "
      "run and the summary JOBS_summary.csv beside the jobs file");
  options->addTo(*command, "threads for tracing (default: all cores)");
  command->callback([options] { runBatch(*options); });
}

}  // namespace drovelin::cli
