/*
 * Entry point of the main command-line program: it registers each subcommand on a single CLI11 app
 * and leaves parsing and dispatch to runCommandLine, whose result becomes the exit status.
 */
#include <CLI/CLI.hpp>

#include "cli/BatchCommand.h"
#include "cli/ClimatologyCommand.h"
#include "cli/CommandLine.h"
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

int main(int argc, char** argv) {
  CLI::App app;
  drovelin::cli::describeProgram(app);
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
  // export-gis is registered here with forwardToGisProgram as its action; drovelin-gis registers
  // the same command with its own exportGis.
  drovelin::cli::addExportGisCommand(app, drovelin::cli::forwardToGisProgram);
  return drovelin::cli::runCommandLine(app, argc, argv);
}
