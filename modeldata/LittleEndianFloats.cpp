/*
 * Converts float arrays between host order and the little-endian order of values files. On
 * little-endian hosts both functions do no work; on other hosts the bytes of each 32-bit value are
 * reversed.
 */
#include "modeldata/LittleEndianFloats.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace drovelin {

namespace {

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

std::uint32_t reversed(std::uint32_t v) {
  // Swaps the four bytes, so 0x11223344 becomes 0x44332211.
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace

std::string_view littleEndianBytes(std::span<const float> values, std::vector<char>& scratch) {
  const std::size_t size = values.size_bytes();
  if constexpr (kHostIsLittleEndian) {
    // This view aliases the caller's floats, so it stays usable only while they do; scratch is
    // left untouched.
    return {reinterpret_cast<const char*>(values.data()), size};
  } else {
    scratch.resize(size);
    for (std::size_t n = 0; n < values.size(); ++n) {
      const std::uint32_t bits = reversed(std::bit_cast<std::uint32_t>(values[n]));
      std::memcpy(scratch.data() + 4 * n, &bits, 4);
    }
    // This view points into scratch, so scratch must outlive it and must not be resized in the
    // meantime.
    return {scratch.data(), size};
  }
}

void fromLittleEndian(std::span<float> values) {
  if constexpr (!kHostIsLittleEndian) {
    std::ranges::transform(values, values.begin(), [](float v) {
      return std::bit_cast<float>(reversed(std::bit_cast<std::uint32_t>(v)));
    });
  }
}

}  // namespace drovelin
