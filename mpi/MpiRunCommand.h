#pragma once

#include <CLI/CLI.hpp>

#include "mpi/tRankAgreement.h"

namespace drovelin::mpi {

// "run PROJECT.tra [--seed N] [--threads N] ...": one run spread over the job's ranks, with the
// outputs of "drovelin-cli run" with the same seed. Rank 0 writes the files, the messages and the
// statistics; a failure or a stop request on any rank ends every rank.
void addMpiRunCommand(CLI::App& app, tRankAgreement& aRanks);

}  // namespace drovelin::mpi
