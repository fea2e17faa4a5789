#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "profile OUTPUT.xml --field NAME --axis x|y [--offset P]": the integrated footprint profile of
// a field as CSV lines "distance_m,percent", nearest to the sensor first.
void addProfileCommand(CLI::App& app);

}  // namespace drovelin::cli
