/*
 * Splits the input into a 16-byte prefix and a remainder. The prefix is read as four little-endian
 * 32-bit integers, giving grid i, j, k and a variable index, and the remainder is written as a
 * values file. Reading that variable must return exactly grid.layerSize() values or throw IoError;
 * any other exception or count is a finding.
 */
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInputFile.h"
#include "fuzz/FuzzTargets.h"
#include "modeldata/TZDTFile.h"
#include "platform/IoError.h"

namespace drovelin::fuzz {

namespace {

constexpr std::size_t kPrefixValues = 4;  // grid i, j, k and the variable

// The value is built lowest byte first, so 01 02 00 00 gives 513. The cast keeps the bit pattern,
// so FF FF FF FF gives -1.
std::int32_t littleEndianInt32(FuzzInput bytes) {
  std::uint32_t value = 0;
  for (std::size_t b = 0; b < 4; ++b) value |= std::uint32_t{bytes[b]} << (8 * b);
  return static_cast<std::int32_t>(value);
}

}  // namespace

void fuzzValuesFile(FuzzInput input) {
  // An input too short to hold the prefix is skipped.
  if (input.size() < 4 * kPrefixValues) return;
  std::array<std::int32_t, kPrefixValues> prefix{};
  for (std::size_t n = 0; n < kPrefixValues; ++n) {
    prefix[n] = littleEndianInt32(input.subspan(4 * n, 4));
  }
  const TZDTFile::Grid grid{prefix[0], prefix[1], prefix[2]};
  const std::int32_t variable = prefix[3];
  // Negative or huge grid values reach the reader unchanged, so it must refuse them itself.
  const auto path = FuzzInputFile::write("model.ZDT", input.subspan(4 * kPrefixValues));
  try {
    const std::vector<float> values = TZDTFile::ReadVariable(path, grid, variable);
    requireThat(static_cast<std::int64_t>(values.size()) == grid.layerSize(),
                fmt::format("{} values read for a grid of {} x {} x {}", values.size(), grid.i,
                            grid.j, grid.k));
  } catch (const platform::IoError&) {
    // a grid or variable the file does not hold
  }
}

}  // namespace drovelin::fuzz
