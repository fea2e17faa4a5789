#pragma once

#include <cstddef>
#include <cstdint>

#include "container/UDataXStorage.h"

namespace drovelin {

class TZDXFile;

// A ZDX header keeps every per-cell and per-variable list (the cell sizes of one axis, the
// variable names) in one collection tag, and a collection holds at most this many items. No
// readable header describes longer lists, so the readers never size a list beyond it: a
// damaged count cannot make them allocate gigabytes.
inline constexpr std::int32_t kMaxHeaderListLength = TDataXStorage::kMaxCollectionItems;

// The length a list read for `count` entries gets: the count itself, but at least 0 and at
// most kMaxHeaderListLength.
std::size_t boundedListLength(std::int32_t count);

// Splits the first numberVars names into name and unit (UnitVars resized to numberVars).
void splitNamesAndUnits(TZDXFile& header);

}  // namespace drovelin
