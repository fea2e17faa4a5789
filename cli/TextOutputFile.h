#pragma once

#include <string>

#include "output/tGeoreference.h"
#include "output/u_tTraOutFile.h"

namespace drovelin::cli {

// Loads a text output file (an XML file a run wrote); throws CommandError when the file cannot
// be read or is no text output.
tTraOutFile loadTextOutput(const std::string& path);

// A text output together with where its model lies, which the footprint model data header of
// the same interval beside it tells (placementOfTextOutput).
struct PlacedTextOutput {
  tTraOutFile output;
  tModelPlacement placement;
};
PlacedTextOutput loadPlacedTextOutput(const std::string& path);

// The field `name` names, by the name the text output stores or the one the NetCDF files use
// (tFieldVocabulary), letter case ignored; throws CommandError listing the names there are.
const tOut2D& findField(const tTraOutFile& output, const std::string& name);

}  // namespace drovelin::cli
