#include "cli/ExportGisCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "cli/CommandError.h"

namespace drovelin::cli {

namespace {

namespace fs = std::filesystem;

// The program is found from the running executable, never through PATH, so that a folder the user
// happens to be in cannot put another program in its place.
fs::path gisProgram() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    const std::string reason = error.message();
    throw CommandError("export-gis cannot find drovelin-gis: this program's path is unknown (" +
                       reason + ")");
  }
  return self.parent_path() / "drovelin-gis";
}

}  // namespace

void addExportGisCommand(CLI::App& app, ExportGisWork aWork) {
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
  command->callback([options, work = std::move(aWork)] { work(*options); });
}

void forwardToGisProgram(const ExportGisOptions& aOptions) {
  const std::string program = gisProgram().string();
  // After "--" the paths stay paths even when they begin with a dash.
  std::vector<std::string> arguments{
      "drovelin-gis", "export-gis",        "--field=" + aOptions.field,
      "--",           aOptions.outputFile, aOptions.folder};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::cout.flush();
  execv(program.c_str(), argv.data());
  throw CommandError("export-gis needs the program " + program + ", which cannot be started (" +
                     std::strerror(errno) + ")");
}

}  // namespace drovelin::cli
