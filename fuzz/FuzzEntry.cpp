// The libFuzzer entry of one target, chosen when the program is built (DROVELIN_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const drovelin::fuzz::FuzzTarget& target =
      drovelin::fuzz::fuzzTarget(DROVELIN_FUZZ_TARGET);
  // A finding escapes as an exception and ends the program, which libFuzzer reports with the
  // input that caused it.
  target.body({data, size});
  return 0;
}
