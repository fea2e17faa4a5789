#pragma once

namespace drovelin::mpi {

// The threads a rank traces with: aRequested when it is above 0 (--threads); otherwise what the
// launcher gave the rank: OMP_NUM_THREADS when set, which OpenMP itself honours, else Slurm's
// CPUs per task (srun -c); otherwise OpenMP's default, the processors the rank may run on, which
// mpirun narrows to the rank's share when it binds ranks to cores. 0 leaves the choice to
// OpenMP.
int threadsPerRank(int aRequested);

}  // namespace drovelin::mpi
