/*
 * Counts the non-finite values and finds the first of them in a flat array of one variable's
 * values. It turns that index into an (i, j, k) cell and builds the message from
 * tUnusableFieldValues, adding the variable's name when the header lists one.
 */
#include "output/NonFiniteValues.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "transport/tResolvedFields.h"

namespace drovelin {

std::optional<std::string> nonFiniteValuesProblem(const TZDXFile& aHeader, std::int32_t aVariable,
                                                  const std::vector<float>& aValues) {
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t n = 0; n < aValues.size(); ++n) {
    // count++ == 0 holds only for the first non-finite value, so first keeps its index while count
    // keeps counting.
    if (!std::isfinite(aValues[n]) && count++ == 0) first = n;
  }
  if (count == 0) return std::nullopt;
  const auto columns = static_cast<std::size_t>(aHeader.GridsI);
  const std::size_t layer = columns * static_cast<std::size_t>(aHeader.GridsJ);
  // With GridsI 4 and GridsJ 3 a layer holds 12 values, so index 17 becomes (17 % 4, 17 % 12 / 4,
  // 17 / 12) = (1, 1, 1).
  const tPosGrid cell{static_cast<std::int32_t>(first % columns),
                      static_cast<std::int32_t>(first % layer / columns),
                      static_cast<std::int32_t>(first / layer)};
  const std::string detail = tUnusableFieldValues(aVariable, count, cell).detail();
  const auto index = static_cast<std::size_t>(aVariable);
  // A negative aVariable also converts to a huge index and takes this path, giving a message
  // without a name.
  if (index >= aHeader.nameVars.size()) return fmt::format("variable {} {}", aVariable, detail);
  std::string_view name = aHeader.nameVars[index];
  while (name.ends_with(' ')) name.remove_suffix(1);
  return fmt::format("variable {} \"{}\" {}", aVariable, name, detail);
}

}  // namespace drovelin
