#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/BatchCommand.h"
#include "cli/ClimatologyCommand.h"
#include "cli/CommandError.h"
#include "cli/ExportCsvCommand.h"
#include "cli/ExportGisCommand.h"
#include "cli/ExportNetCdfCommand.h"
#include "cli/ImportZdiCommand.h"
#include "cli/InfoCommand.h"
#include "cli/MakeModelCommand.h"
#include "cli/NewProjectCommand.h"
#include "cli/ProfileCommand.h"
#include "cli/RunCommand.h"
#include "cli/Suggestion.h"
#include "cli/SummaryCommand.h"
#include "platform/Version.h"

namespace {

// The exit codes of the conventions shells and scripts know; an interrupted run exits with 130
// (RunCommand).
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Every failure is one line on standard error, whatever the message held.
void reportFailure(const std::string& aMessage) {
  std::string message = aMessage;
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::cerr << "drovelin-cli: " << message << '\n';
}

void reportUsageError(const CLI::App& aApp, const std::string& aMessage) {
  const std::string suggestion = drovelin::cli::suggestionFor(aApp);
  reportFailure(aMessage + (suggestion.empty() ? "" : "; " + suggestion) + " (see --help)");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = std::string("drovelin-cli ") + drovelin::platform::kDrovelinVersion;
  CLI::App app{name + ": source-area footprints in a modelled urban microclimate"};
  app.require_subcommand(1);
  app.set_version_flag("--version", name);
  app.footer(
      "Exit codes: 0 done, 1 failed work, 2 usage error (a command line that cannot be done "
      "as given), 130 a run stopped with Ctrl-C.");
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
  } catch (const CLI::Success& request) {
    return app.exit(request);  // --help or --version
  } catch (const CLI::RuntimeError& ended) {
    return ended.get_exit_code();  // a run that failed or was stopped has said so
  } catch (const CLI::ParseError& error) {
    reportUsageError(app, error.what());
    return kExitUsage;
  } catch (const drovelin::cli::UsageError& error) {
    reportUsageError(app, error.what());
    return kExitUsage;
  } catch (const std::exception& error) {
    reportFailure(error.what());
    return kExitFailed;
  }
  return 0;
}
