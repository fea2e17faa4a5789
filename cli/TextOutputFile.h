#pragma once

#include <optional>
#include <string>

#include "output/tFootprintEvidence.h"
#include "output/tGeoreference.h"
#include "output/u_tTraOutFile.h"

namespace drovelin::cli {

// Loads a text output file (an XML file a run wrote); throws CommandError when the file cannot
// be read or is no text output.
tTraOutFile loadTextOutput(const std::string& path);

// A text output together with where its model lies, which the footprint model data header of
// the same interval beside it tells (placementOfTextOutput). A footprint NetCDF file, a run's or
// a climatology's, serves as well: its per-column fields under the text output's names, its
// detector box, model time and placement, and the evidence of its error bars when it holds it.
struct PlacedTextOutput {
  tTraOutFile output;
  tModelPlacement placement;
  std::optional<tFootprintEvidence> evidence;  // from a NetCDF file only
};
PlacedTextOutput loadPlacedTextOutput(const std::string& path);

// The field `name` names, by the name the text output stores or the one the NetCDF files use
// (tFieldVocabulary), letter case ignored; throws CommandError listing the names there are.
const tOut2D& findField(const tTraOutFile& output, const std::string& name);

}  // namespace drovelin::cli
