/*
 * Loads the results of a run for the command-line tools into a common tTraOutFile shape and looks
 * up fields by name. loadPlacedTextOutput chooses by file kind: a footprint NetCDF file is
 * converted into the text output's fields and grid, and any other file is loaded as an XML text
 * output together with the placement from the header beside it. I/O errors from the readers are
 * rethrown as CommandError, so commands report them in the same way. findField then searches the
 * resulting fOutList.
 */
#include "cli/TextOutputFile.h"

#include "cli/CommandError.h"
#include "cli/FileKind.h"
#include "output/tFieldVocabulary.h"
#include "output/tFootprintNetCdfReader.h"
#include "output/tIntervalFiles.h"
#include "platform/AsciiCase.h"
#include "platform/IoError.h"

namespace drovelin::cli {

tTraOutFile loadTextOutput(const std::string& path) {
  // The file kind is checked first, so a file of the wrong kind is rejected before any parsing
  // starts.
  requireFileKind(path, tFileKind::TextOutput);
  tTraOutFile output;
  try {
    output.LoadFromFile(path);
  } catch (const platform::IoError& error) {
    throw CommandError(error.what());
  }
  return output;
}

namespace {

// A footprint NetCDF file as the text output of its interval would hold it.
PlacedTextOutput netCdfAsTextOutput(const std::string& path) {
  tFootprintNetCdfContent content;
  try {
    content = readFootprintNetCdf(path);
  } catch (const platform::IoError& error) {
    throw CommandError(error.what());
  }
  tTraOutFile output;
  // The grid's cell counts are the lengths of the spacing arrays along each axis.
  output.fII = static_cast<std::int32_t>(content.dx.size());
  output.fJJ = static_cast<std::int32_t>(content.dy.size());
  output.fKK = static_cast<std::int32_t>(content.dz.size());
  output.fdx = content.dx;
  output.fdy = content.dy;
  output.fdz = content.dz;
  output.fDetector = content.detector;
  output.fSimTime = content.modelTime;
  // The three fields are stored under the text output's own names, in a fixed order, so that
  // findField and the commands treat a NetCDF file like a text output.
  output.fOutList = {
      {"srcLocation", "Source Location", "vertical sum particles per cell",
       content.sourceLocationColumns},
      {"flxFootprint", "Flux Footprint", "vertical sum per cell", content.fluxFootprintColumns},
      {"conFootprint", "Concentration Footprint", "vertical sum per cell",
       content.concentrationFootprintColumns},
  };
  // Only this path carries evidence for error bars; the text-output path below passes nullopt.
  return {std::move(output), content.placement, content.evidence};
}

}  // namespace

PlacedTextOutput loadPlacedTextOutput(const std::string& path) {
  // A file whose description serves as NetCDF takes the NetCDF path. Any other file must pass
  // loadTextOutput's kind check.
  if (servesAs(describeFile(path), tFileKind::NetCdf)) return netCdfAsTextOutput(path);
  return {loadTextOutput(path), placementOfTextOutput(path), std::nullopt};
}

// The first matching field wins. Names are collected only for the error message, so when nothing
// matches the message lists every field, for example "it holds: srcLocation, flxFootprint,
// conFootprint".
const tOut2D& findField(const tTraOutFile& output, const std::string& name) {
  std::string names;
  for (const tOut2D& field : output.fOutList) {
    if (namesField(name, field.fName)) return field;
    names += (names.empty() ? "" : ", ") + field.fName;
  }
  throw CommandError("no field \"" + name +
                     "\" in the text output; it holds: " + (names.empty() ? "no fields" : names));
}

}  // namespace drovelin::cli
