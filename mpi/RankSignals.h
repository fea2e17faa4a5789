#pragma once

#include <csignal>
#include <vector>

namespace drovelin::mpi {

// The signals that ask a rank's work to stop after the current pass. Under mpirun a Ctrl-C
// reaches mpirun, which ends the ranks with SIGTERM and passes SIGUSR1 on to them; Slurm
// signals a job's tasks with SIGTERM or a chosen signal; a rank may also get SIGINT itself.
inline const std::vector<int> kRankStopSignals = {SIGINT, SIGTERM, SIGUSR1};

}  // namespace drovelin::mpi
