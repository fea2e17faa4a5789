#pragma once

#include <mpi.h>

namespace drovelin::mpi {

// The MPI library for the life of the program: initialised on construction, finalised on
// destruction. The run of a rank makes its MPI calls on its worker thread while the main thread
// waits, and the end of the run on the main thread, one thread at a time: the library must
// allow calls from more than the thread that started it (MPI_THREAD_SERIALIZED).
class tMpiSession {
 public:
  // Throws std::runtime_error when the library does not allow such calls.
  tMpiSession(int& argc, char**& argv);
  ~tMpiSession();
  tMpiSession(const tMpiSession&) = delete;
  tMpiSession& operator=(const tMpiSession&) = delete;
};

}  // namespace drovelin::mpi
