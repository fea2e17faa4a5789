#pragma once

#include <cstdint>
#include <initializer_list>

namespace drovelin::platform {

// The product of counts (grid cells, variables, fields) in 64 bits, saturated at the limits of
// the 64-bit range instead of wrapping: counts come from files and users, and a size check on a
// wrapped product would pass a grid of 2^21 x 2^21 x 2^22 cells as empty.
std::int64_t saturatingProduct(std::initializer_list<std::int64_t> factors);

}  // namespace drovelin::platform
