#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "make-model OUT.ZDX --preset canyon|flat [options]": writes a demo model data pair.
void addMakeModelCommand(CLI::App& app);

}  // namespace drovelin::cli
