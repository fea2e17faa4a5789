#pragma once

#include <string>

#include "modeldata/u_ZDXFile.h"

namespace drovelin::cli {

// Reads the ZDX model data header at `path`; throws CommandError saying why it cannot be read
// (no such file, no permission, not a ZDX header).
TZDXFile readModelHeader(const std::string& path);

}  // namespace drovelin::cli
