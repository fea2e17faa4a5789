// drovelin-gis: the program behind drovelin-cli export-gis, the only one that loads GDAL.
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/CommandLine.h"
#include "cli/ExportGisCommand.h"
#include "cli/FieldFigures.h"
#include "cli/FileChecks.h"
#include "cli/TextOutputFile.h"
#include "gis/tFieldGeoTiff.h"
#include "gis/tSourceAreaGeoPackage.h"
#include "output/tFootprintStatistics.h"

namespace {

using namespace drovelin;
namespace fs = std::filesystem;

// Writes one GeoTIFF per field, named after the field, and then one GeoPackage of source-area
// outlines for the chosen field, printing each path as it is written. The field is looked up
// before the folder is created, so an unknown field name fails without creating anything.
void exportGis(const cli::ExportGisOptions& options) {
  const cli::PlacedTextOutput placed = cli::loadPlacedTextOutput(options.outputFile);
  const auto& [output, placement, evidence] = placed;
  const tOut2D& outlined = cli::findField(output, options.field);
  cli::createFolder(options.folder);
  const tHorizontalGrid grid = tHorizontalGrid::of(output);
  // Every field of the output is exported, not only the one passed in options.field.
  for (const tOut2D& field : output.fOutList) {
    const fs::path file = fs::path(options.folder) / (field.fName + ".tif");
    writeFieldGeoTiff(grid, field, placement, file);
    std::cout << file.string() << '\n';
  }
  const tFootprintFigures figures = cli::fieldFigures(options.outputFile, placed, outlined);
  const tFootprintStatistics& statistics = figures.statistics;
  // The source areas are built from the chosen field's data around the sensor's horizontal
  // position, scaled by the share of the footprint the model captures.
  const tSourceAreas areas(grid, outlined.fData, {statistics.sensor.x, statistics.sensor.y},
                           figures.capturedShare);
  const fs::path package = fs::path(options.folder) / "source_areas.gpkg";
  writeSourceAreaGeoPackage(areas.outlines(grid, tSourceAreas::kLevels), statistics.sensor,
                            outlined.fDescription, placement, package);
  std::cout << package.string() << '\n';
  // An empty field still gets a GeoPackage; this line says why it holds no area.
  if (statistics.empty()) {
    std::cout << "The field " << outlined.fName << " " << statistics.emptinessWords()
              << ": the GeoPackage holds no source area.\n";
  }
  std::cout << "Coordinates: " << placement.description() << '\n';
}

}  // namespace

// This program registers only export-gis and gives it exportGis as its action.
int main(int argc, char** argv) {
  CLI::App app;
  cli::describeProgram(app);
  cli::addExportGisCommand(app, exportGis);
  return cli::runCommandLine(app, argc, argv);
}
