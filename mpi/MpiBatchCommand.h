#pragma once

#include <CLI/CLI.hpp>

#include "mpi/tRankAgreement.h"

namespace drovelin::mpi {

// "batch JOBS.csv [--seed N] [--threads N]": the runs of a jobs file spread over the job's ranks,
// whole runs at a time: rank 0 hands the next run, the most work first, to whichever rank asks
// (itself included) and writes the lines and the summary of "drovelin-cli batch".
void addMpiBatchCommand(CLI::App& app, tRankAgreement& aRanks);

}  // namespace drovelin::mpi
