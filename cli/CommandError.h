#pragma once

#include <stdexcept>

namespace drovelin::cli {

// A failure a subcommand reports: main prints the message as one line on standard error and
// exits with 1, the code of failed work.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that asks for something the command cannot do as given (options that do not
// go together, values a run cannot use): main exits with 2, the code of a usage error.
class UsageError : public CommandError {
 public:
  using CommandError::CommandError;
};

}  // namespace drovelin::cli
