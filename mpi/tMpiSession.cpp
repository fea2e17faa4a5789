/*
 * Starts MPI with MPI_THREAD_SERIALIZED support and finalises it when the session object is
 * destroyed.
 */
#include "mpi/tMpiSession.h"

#include <stdexcept>

namespace drovelin::mpi {

tMpiSession::tMpiSession(int& argc, char**& argv) {
  int provided = MPI_THREAD_SINGLE;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
  if (provided < MPI_THREAD_SERIALIZED) {
    // A constructor that throws never runs its destructor, so the library is finalised here before
    // the error leaves.
    MPI_Finalize();
    throw std::runtime_error(
        "the MPI library does not allow MPI calls from a worker thread (MPI_THREAD_SERIALIZED)");
  }
}

tMpiSession::~tMpiSession() {
  MPI_Finalize();
}

}  // namespace drovelin::mpi
