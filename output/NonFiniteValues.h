#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modeldata/u_ZDXFile.h"

namespace drovelin {

// Why the values aValues of variable aVariable of aHeader's values file, in the file's order (i
// fastest, then j, then k), are no values to compute with: "variable 14 "Flux footprint Vertical
// Sum" holds 2 values that are not a finite number, the first in cell (1, 1, 0)", as a run names
// such values of the fields it loads (without the name when the header lists none); nothing when
// every value is a finite number.
std::optional<std::string> nonFiniteValuesProblem(const TZDXFile& aHeader, std::int32_t aVariable,
                                                  const std::vector<float>& aValues);

}  // namespace drovelin
