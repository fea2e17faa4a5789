#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "export-csv OUTPUT.xml DIR": one CSV table per field of a text output, DIR/NAME.csv.
void addExportCsvCommand(CLI::App& app);

}  // namespace drovelin::cli
