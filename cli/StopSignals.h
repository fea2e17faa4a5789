#pragma once

#include <csignal>
#include <vector>

namespace drovelin::cli {

// While a guard lives, the signals it names ask the work under way to stop; a second one ends
// the program at once, as each handler is reset after its first call.
class StopSignals {
 public:
  explicit StopSignals(std::vector<int> aSignals);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether one of the signals has come since the guard was made.
  static bool received();

 private:
  std::vector<int> fSignals;
  std::vector<struct sigaction> fPrevious;
};

}  // namespace drovelin::cli
