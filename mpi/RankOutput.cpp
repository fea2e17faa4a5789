#include "mpi/RankOutput.h"

namespace drovelin::mpi {

std::ostream& discardedOutput() {
  // A stream without a buffer drops whatever is written to it.
  static std::ostream discarded(nullptr);
  return discarded;
}

}  // namespace drovelin::mpi
