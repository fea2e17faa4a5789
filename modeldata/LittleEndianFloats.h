#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace drovelin {

// Values files store IEEE 754 single precision values little-endian. On little-endian hosts
// these are plain views of the memory; elsewhere the bytes are reversed per value.

// The file bytes of `values`; `scratch` holds the reversed copy when one is needed.
std::string_view littleEndianBytes(std::span<const float> values, std::vector<char>& scratch);

// Turns values just read from a file into host order, in place.
void fromLittleEndian(std::span<float> values);

}  // namespace drovelin
