/*
 * Caps the lengths of header lists and splits the variable names into name and unit in place.
 */
#include "modeldata/HeaderLists.h"

#include <algorithm>

#include "modeldata/VariableNames.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin {

std::size_t boundedListLength(std::int32_t count) {
  // A negative count such as -5 gives 0, and a damaged count of 2147483647 gives
  // kMaxHeaderListLength.
  return static_cast<std::size_t>(std::clamp(count, 0, kMaxHeaderListLength));
}

void splitNamesAndUnits(TZDXFile& header) {
  const std::size_t count = boundedListLength(header.numberVars);
  header.UnitVars.assign(count, {});
  // nameVars may be shorter than the count; in that case only the names it holds are split, and
  // the remaining units stay empty.
  for (std::size_t v = 0; v < std::min(count, header.nameVars.size()); ++v) {
    VariableName split = splitVariableName(header.nameVars[v]);
    header.nameVars[v] = std::move(split.name);
    header.UnitVars[v] = std::move(split.unit);
  }
}

}  // namespace drovelin
