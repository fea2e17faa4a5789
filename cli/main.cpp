#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/BatchCommand.h"
#include "cli/ClimatologyCommand.h"
#include "cli/ExportCsvCommand.h"
#include "cli/ExportGisCommand.h"
#include "cli/ExportNetCdfCommand.h"
#include "cli/ImportZdiCommand.h"
#include "cli/InfoCommand.h"
#include "cli/MakeModelCommand.h"
#include "cli/NewProjectCommand.h"
#include "cli/ProfileCommand.h"
#include "cli/RunCommand.h"
#include "cli/SummaryCommand.h"
#include "platform/Version.h"

namespace {

// Every failure is one line on standard error, whatever the message held.
void reportFailure(const std::exception& error) {
  std::string message = error.what();
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::cerr << "drovelin-cli: " << message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"drovelin-cli: source-area footprints in a modelled urban microclimate"};
  app.require_subcommand(1);
  app.set_version_flag("--version", drovelin::platform::kDrovelinVersion);
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "drovelin-cli: " + std::string(error.what()) + " (see --help)\n";
  });
  drovelin::cli::addInfoCommand(app);
  drovelin::cli::addImportZdiCommand(app);
  drovelin::cli::addMakeModelCommand(app);
  drovelin::cli::addNewProjectCommand(app);
  drovelin::cli::addRunCommand(app);
  drovelin::cli::addBatchCommand(app);
  drovelin::cli::addClimatologyCommand(app);
  drovelin::cli::addProfileCommand(app);
  drovelin::cli::addExportCsvCommand(app);
  drovelin::cli::addSummaryCommand(app);
  drovelin::cli::addExportNetCdfCommand(app);
  drovelin::cli::addExportGisCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  } catch (const std::exception& error) {
    reportFailure(error);
    return 1;
  }
  return 0;
}
