#pragma once

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// The application both programs start from: its description, the --version flag, the exit
// codes in the help's footer and one subcommand required. drovelin-gis, which does the work of
// drovelin-cli export-gis, presents itself as drovelin-cli so that its help and its messages read
// as those of the command the user typed.
void describeProgram(CLI::App& aApp);

// Parses the command line and runs the chosen subcommand. Every failure is one line on standard
// error; the result is the exit code: 0 done, 1 failed work, 2 usage error, or the code a
// command chose (130 for a run stopped with Ctrl-C).
int runCommandLine(CLI::App& aApp, int argc, char** argv);

}  // namespace drovelin::cli
