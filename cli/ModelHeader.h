#pragma once

#include <string>

#include "modeldata/u_ZDXFile.h"
#include "transport/tGridGeometry.h"

namespace drovelin::cli {

// Why the header reader gave `result` (not 0) for `path`: no such file, no permission, or what
// the file is instead of a ZDX header.
std::string whyNoModelHeader(const std::string& path, std::int32_t result);
// Reads the ZDX model data header at `path`; throws CommandError saying why it cannot be read.
TZDXFile readModelHeader(const std::string& path);
// The grid geometry of the header read from `path`; throws CommandError naming the file when
// its cell widths do not describe a grid.
tGridGeometry modelGeometry(const std::string& path, const TZDXFile& header);

}  // namespace drovelin::cli
