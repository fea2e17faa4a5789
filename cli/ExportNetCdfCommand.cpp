/*
 * Adds "export-netcdf", which turns a footprint model data pair into a NetCDF file. The target is
 * checked before anything is read, with the footprint header passed as its input. The content
 * comes from footprintPairContent and is given a history line naming the source pair. The
 * coordinates of its placement are then printed.
 */
#include "cli/ExportNetCdfCommand.h"

#include <iostream>
#include <memory>

#include "cli/FileChecks.h"
#include "cli/FootprintPairContent.h"
#include "output/tFootprintNetCdf.h"

namespace drovelin::cli {

namespace {

struct ExportNetCdfOptions {
  std::string footprintHeader;
  std::string netCdfFile;
};

void runExportNetCdf(const ExportNetCdfOptions& options) {
  // Checked first, so a bad target fails before the pair is read.
  requireOutputFile(options.netCdfFile, ".nc", tFileKind::NetCdf, {options.footprintHeader});
  tFootprintNetCdfContent content = footprintPairContent(options.footprintHeader);
  // Set after reading, so it replaces whatever history the pair's content carried.
  content.history = "converted from the footprint model data pair " + options.footprintHeader +
                    " by drovelin-cli export-netcdf";
  writeFootprintNetCdf(content, options.netCdfFile);
  std::cout << options.netCdfFile << '\n'
            << "Coordinates: " << content.placement.description() << '\n';
}

}  // namespace

void addExportNetCdfCommand(CLI::App& app) {
  auto options = std::make_shared<ExportNetCdfOptions>();
  CLI::App* command = app.add_subcommand(
      "export-netcdf",
      "Convert a footprint model data pair of a run (VirtPart_*.ZDX and .ZDT) into a CF-1.8 "
      "NetCDF-4 file; the text output and run log of the run beside it give the detector box, "
      "the particles released and the output interval");
  command->add_option("FOOTPRINT", options->footprintHeader, "footprint header VirtPart_*.ZDX")
      ->required();
  command->add_option("OUT", options->netCdfFile, "NetCDF file to write, OUT.nc")->required();
  command->callback([options] { runExportNetCdf(*options); });
}

}  // namespace drovelin::cli
