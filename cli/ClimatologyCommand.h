#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "climatology OUT.nc RUN_OUTPUTS... [--jobs JOBS.csv]": the weighted mean of the flux and
// concentration footprints of runs on one grid (text outputs, or footprint model data pairs whose
// cells are averaged too), with their source-area statistics, as a NetCDF file. The weights come
// from the column "weight" of the jobs file whose runs wrote the outputs; without one every run
// counts alike.
void addClimatologyCommand(CLI::App& app);

}  // namespace drovelin::cli
