#pragma once

#include <ostream>

namespace drovelin::mpi {

// Rank 0 speaks for the job; what the other ranks would show goes here, nowhere.
std::ostream& discardedOutput();

}  // namespace drovelin::mpi
