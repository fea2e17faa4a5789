#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "export-csv OUTPUT.xml DIR [--long]": one CSV table per field of a text output, DIR/NAME.csv,
// as a matrix of rows or, with --long, one line per cell with its coordinates.
void addExportCsvCommand(CLI::App& app);

}  // namespace drovelin::cli
