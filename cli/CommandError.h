#pragma once

#include <stdexcept>

namespace drovelin::cli {

// A failure a subcommand reports: main prints the message as one line on standard error and
// exits with a non-zero code.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace drovelin::cli
