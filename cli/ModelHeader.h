#pragma once

#include <string>

#include "modeldata/u_ZDXFile.h"
#include "transport/tGridGeometry.h"

namespace drovelin::cli {

// Reads the ZDX model data header at `path`; throws CommandError saying why it cannot be read
// (no such file, no permission, not a ZDX header).
TZDXFile readModelHeader(const std::string& path);
// The grid geometry of the header read from `path`; throws CommandError naming the file when
// its cell widths do not describe a grid.
tGridGeometry modelGeometry(const std::string& path, const TZDXFile& header);

}  // namespace drovelin::cli
