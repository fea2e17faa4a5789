#pragma once

#include <string>

#include "output/tFootprintNetCdf.h"

namespace drovelin::cli {

// What the NetCDF file of an interval holds, read back from the interval's footprint model data
// pair (VirtPart_*.ZDX and .ZDT), with the detector box from the text output and the particles
// released and the output interval from the run log beside it; no history. Throws CommandError
// naming the file that is missing or cannot be read.
tFootprintNetCdfContent footprintPairContent(const std::string& aHeaderFile);

}  // namespace drovelin::cli
