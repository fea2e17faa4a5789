#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "export-gis OUTPUT.xml DIR [--field NAME]": every field of a text output as a GeoTIFF
// DIR/NAME.tif and the source areas of one field as the GeoPackage DIR/source_areas.gpkg.
void addExportGisCommand(CLI::App& app);

}  // namespace drovelin::cli
