#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "summary OUTPUT.xml [--field NAME] [--json]": the figures of a footprint field of a text
// output that footprint users compare: sensor, upwind direction, peak and fetch distances,
// source areas and totals, with the georeference the footprint header beside it gives.
void addSummaryCommand(CLI::App& app);

}  // namespace drovelin::cli
