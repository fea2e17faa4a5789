/*
 * Chooses a rank's thread count: a positive request as given, else a positive SLURM_CPUS_PER_TASK
 * unless OMP_NUM_THREADS is set, else 0.
 */
#include "mpi/RankThreads.h"

#include <cstdlib>
#include <string>

namespace drovelin::mpi {

int threadsPerRank(int aRequested) {
  if (aRequested > 0) return aRequested;
  if (std::getenv("OMP_NUM_THREADS") != nullptr) return 0;
  if (const char* perTask = std::getenv("SLURM_CPUS_PER_TASK")) {
    const int cpus = std::atoi(perTask);
    if (cpus > 0) return cpus;
  }
  return 0;
}

}  // namespace drovelin::mpi
