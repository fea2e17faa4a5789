#pragma once

#include <string>

#include "cli/TextOutputFile.h"
#include "output/tFootprintFigures.h"

namespace drovelin::cli {

// The figures of a field of a text output read from aFile: for the flux footprint with the
// error bars and the share of the whole footprint the model holds, from the NetCDF file of the
// same interval beside it; for any other field of the field alone. Throws std::overflow_error
// naming the field when its values add up beyond the largest double.
tFootprintFigures fieldFigures(const std::string& aFile, const PlacedTextOutput& aOutput,
                               const tOut2D& aField);

// Whether aField is the text output's flux footprint, the field error bars are kept for.
bool isFluxFootprint(const tOut2D& aField);

}  // namespace drovelin::cli
