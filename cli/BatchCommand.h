#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "run/tBatchRun.h"

namespace drovelin::cli {

// "batch JOBS.csv [--seed N] [--threads N]": runs every run of a jobs file (tBatchJobs) in this
// process, the most work first, each into its own folder; a line per run as it ends, the
// summary file JOBS_summary.csv, and exit code 1 when a run failed. Ctrl-C stops the run under
// way after its pass and starts no other.
void addBatchCommand(CLI::App& app);

// The options "batch" shares with drovelin-mpi's.
struct BatchOptions {
  std::string jobsFile;
  std::optional<std::uint64_t> seed;
  int threads = 0;

  void addTo(CLI::App& aCommand, const std::string& aThreadsHelp);
};

// A line of a batch on standard output, shown at once.
void printBatchLine(const std::string& aLine);
// Writes the summary file of a finished batch and says so on standard output with the tally of
// its runs, after a line for each run a stop left unrun; returns the batch's exit code
// (batchExitCode).
int summariseBatch(const tBatchJobs& aJobs, const tBatchQueue& aQueue);

}  // namespace drovelin::cli
