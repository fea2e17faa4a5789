#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "export-netcdf FOOTPRINT.ZDX OUT.nc": a footprint model data pair of a run as a CF NetCDF
// file, with the detector box and particle counts of the run's files beside it.
void addExportNetCdfCommand(CLI::App& app);

}  // namespace drovelin::cli
