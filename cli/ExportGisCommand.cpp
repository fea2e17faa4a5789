#include "cli/ExportGisCommand.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/TextOutputFile.h"
#include "output/tFieldGeoTiff.h"
#include "output/tFootprintStatistics.h"
#include "output/tSourceAreaGeoPackage.h"

namespace drovelin::cli {

namespace {

namespace fs = std::filesystem;

struct ExportGisOptions {
  std::string outputFile;
  std::string folder;
  std::string field = "flxFootprint";
};

void runExportGis(const ExportGisOptions& options) {
  const auto [output, placement] = loadPlacedTextOutput(options.outputFile);
  const tOut2D& outlined = findField(output, options.field);
  createFolder(options.folder);
  const tHorizontalGrid grid = tHorizontalGrid::of(output);
  for (const tOut2D& field : output.fOutList) {
    const fs::path file = fs::path(options.folder) / (field.fName + ".tif");
    writeFieldGeoTiff(grid, field, placement, file);
    std::cout << file.string() << '\n';
  }
  const tFootprintStatistics statistics = footprintStatistics(output, outlined, placement.rotation);
  const tSourceAreas areas(grid, outlined.fData, {statistics.sensor.x, statistics.sensor.y});
  const fs::path package = fs::path(options.folder) / "source_areas.gpkg";
  writeSourceAreaGeoPackage(areas.outlines(grid, tSourceAreas::kLevels), statistics.sensor,
                            outlined.fDescription, placement, package);
  std::cout << package.string() << '\n';
  if (areas.empty()) {
    std::cout << "The field " << outlined.fName
              << " is zero everywhere: the GeoPackage holds no source area.\n";
  }
  std::cout << "Coordinates: " << placement.description() << '\n';
}

}  // namespace

void addExportGisCommand(CLI::App& app) {
  auto options = std::make_shared<ExportGisOptions>();
  CLI::App* command = app.add_subcommand(
      "export-gis",
      "Write every field of a text output as a GeoTIFF DIR/NAME.tif and the 10 to 90 % source "
      "areas of one field as polygons in the GeoPackage DIR/source_areas.gpkg (UTM when the "
      "footprint header beside the output is georeferenced, model metres otherwise)");
  command->add_option("OUTPUT", options->outputFile, "text output file of a run, OUTPUT.xml")
      ->required();
  command->add_option("DIR", options->folder, "folder for the files (created when missing)")
      ->required();
  command->add_option("--field", options->field, "the field whose source areas are outlined")
      ->capture_default_str();
  command->callback([options] { runExportGis(*options); });
}

}  // namespace drovelin::cli
