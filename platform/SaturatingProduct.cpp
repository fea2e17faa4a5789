/*
 * Multiplies 64-bit factors with an overflow-checked builtin, returning on the first overflow the
 * range limit that matches the product's sign.
 */
#include "platform/SaturatingProduct.h"

#include <algorithm>
#include <limits>

namespace drovelin::platform {

std::int64_t saturatingProduct(std::initializer_list<std::int64_t> factors) {
  // A zero factor makes the product zero whatever the others would overflow to.
  if (std::find(factors.begin(), factors.end(), 0) != factors.end()) return 0;
  // The sign is counted over all factors up front because the loop stops at the first overflow:
  // {-2^40, 2^40, -1} overflows at the second factor yet has two negatives, so it gives the
  // maximum.
  const bool negative = std::count_if(factors.begin(), factors.end(),
                                      [](std::int64_t factor) { return factor < 0; }) %
                            2 ==
                        1;
  std::int64_t product = 1;
  for (const std::int64_t factor : factors) {
    if (__builtin_mul_overflow(product, factor, &product)) {
      return negative ? std::numeric_limits<std::int64_t>::min()
                      : std::numeric_limits<std::int64_t>::max();
    }
  }
  return product;
}

}  // namespace drovelin::platform
