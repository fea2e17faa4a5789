#pragma once

#include <string>

#include "modeldata/u_ZDXFile.h"
#include "transport/tGridGeometry.h"

namespace drovelin::cli {

// Why the header reader refused a file: its own words, but for a file of another kind, which the
// command line names by what it is (a project file, a text output of a run...) rather than by
// its container.
std::string whyNoModelHeader(const tHeaderReadResult& result);
// Reads the ZDX model data header at `path`; throws CommandError saying why it cannot be read.
TZDXFile readModelHeader(const std::string& path);
// The grid geometry of the header read from `path`; throws CommandError naming the file when
// its cell widths do not describe a grid.
tGridGeometry modelGeometry(const std::string& path, const TZDXFile& header);

}  // namespace drovelin::cli
