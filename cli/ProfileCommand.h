#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "profile OUTPUT.xml --field NAME --axis x|y [--offset P]": the integrated footprint profile of
// a field as CSV lines "distance_m,percent", nearest to the sensor first. With --from-sensor in
// place of --axis and --offset the field is integrated across the upwind direction and the
// distances run from the sensor, "distance_m,percent,cumulative_percent".
void addProfileCommand(CLI::App& app);

}  // namespace drovelin::cli
