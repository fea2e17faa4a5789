/*
 * Adds "export-csv", which loads a text output with its placement, creates the target folder, and
 * writes the fields either as row matrices or, with --long, as one line per cell. It then prints
 * one table path per field, so scripts can pick up the files.
 */
#include "cli/ExportCsvCommand.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/CommandError.h"
#include "cli/FileChecks.h"
#include "cli/TextOutputFile.h"
#include "output/tCsvExport.h"

namespace drovelin::cli {

namespace {

struct ExportCsvOptions {
  std::string outputFile;
  std::string folder;
  bool longForm = false;
};

void runExportCsv(const ExportCsvOptions& options) {
  // The evidence is not needed here; the output and its placement drive both forms.
  const auto [output, placement, evidence] = loadPlacedTextOutput(options.outputFile);
  // Created before either writer runs, since both write straight into the folder.
  createFolder(options.folder);
  if (options.longForm) {
    tCsvExport::writeLongTables(output, placement, options.folder);
    // Printed only for the long form, the one whose lines carry coordinates taken from the
    // placement.
    std::cout << "Coordinates: " << placement.description() << '\n';
  } else {
    tCsvExport::writeTables(output, options.folder);
  }
  // The path of each field's table comes from tableFileName, the same for both forms.
  for (const tOut2D& field : output.fOutList) {
    std::cout << tCsvExport::tableFileName(options.folder, field).string() << '\n';
  }
}

}  // namespace

void addExportCsvCommand(CLI::App& app) {
  auto options = std::make_shared<ExportCsvOptions>();
  CLI::App* command = app.add_subcommand(
      "export-csv",
      "Write every field of a text output as a CSV table DIR/NAME.csv: one line per row j, the "
      "columns i separated by commas");
  command->add_option("OUTPUT", options->outputFile, "text output file of a run, OUTPUT.xml")
      ->required();
  command->add_option("DIR", options->folder, "folder for the tables (created when missing)")
      ->required();
  command->add_flag("--long", options->longForm,
                    "one line per cell instead: x_m,y_m,value with a header line, plus "
                    "easting,northing when the model is georeferenced");
  command->callback([options] { runExportCsv(*options); });
}

}  // namespace drovelin::cli
