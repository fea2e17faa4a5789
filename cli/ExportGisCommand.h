#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace drovelin::cli {

struct ExportGisOptions {
  std::string outputFile;
  std::string folder;
  std::string field = "flxFootprint";
};

// What export-gis does with its options once they are read.
using ExportGisWork = std::function<void(const ExportGisOptions&)>;

// "export-gis OUTPUT.xml DIR [--field NAME]": every field of a text output as a GeoTIFF
// DIR/NAME.tif and the source areas of one field as the GeoPackage DIR/source_areas.gpkg.
// drovelin-cli reads the command line and passes the work on with forwardToGisProgram;
// drovelin-gis defines the same command and does the work.
void addExportGisCommand(CLI::App& app, ExportGisWork aWork);

// Replaces this process by the program drovelin-gis beside the running executable, given the same
// export-gis command. Writing GIS files needs GDAL, whose libraries would take about 25 MiB of
// every run if drovelin-cli loaded them. Throws CommandError naming the program when it is
// missing or cannot be started.
[[noreturn]] void forwardToGisProgram(const ExportGisOptions& aOptions);

}  // namespace drovelin::cli
