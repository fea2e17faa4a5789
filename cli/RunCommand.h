#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// "run PROJECT.tra [--seed N] [--threads N] [--output-dir DIR] [--overwrite]": runs the project
// as "Start Tracing" does, the run's messages on standard output, a progress bar on a terminal's
// standard error, Ctrl-C stopping between passes, and one line of run statistics as the last
// line on standard error. A run whose output folder holds files it would replace is refused
// unless --overwrite is given.
void addRunCommand(CLI::App& app);

}  // namespace drovelin::cli
