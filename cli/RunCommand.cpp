/*
 * Registers the run subcommand. Its callback builds the run inputs from the shared options and
 * claims the output folder, then runs at the terminal with SIGINT as the stop signal. It reports
 * any failure and the statistics, and passes a nonzero outcome out as CLI11's exit code.
 */
#include "cli/RunCommand.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>

#include "cli/RunOptions.h"
#include "cli/TerminalRun.h"
#include "run/tTerminalChannel.h"

namespace drovelin::cli {

namespace {

void runProject(const RunOptions& options) {
  tRunInputs inputs(options.settings());
  inputs.claimOutputFolder(options.folderPolicy());
  // The progress bar is drawn only when standard error is a terminal, which is when isatty returns
  // 1.
  tTerminalChannel channel(std::cout, std::cerr, isatty(STDERR_FILENO) == 1, terminalColumns());
  const RunOutcome outcome = runAtTerminal(std::move(inputs), channel, {SIGINT});
  outcome.reportFailure("drovelin-cli", std::cerr);
  std::cerr << statisticsLine(outcome.totals) << std::endl;
  // CLI::RuntimeError carries the code out to the program's exit, after the failure report and
  // statistics line are written.
  if (const int exitCode = outcome.exitCode(); exitCode != 0) throw CLI::RuntimeError(exitCode);
}

}  // namespace

void addRunCommand(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* command = app.add_subcommand(
      "run",
      "Run a project as \"Start Tracing\" does: outputs in the folder \"trajectory\" beside the "
      "model data folder (or --output-dir), messages on standard output, a progress bar and "
      "the run statistics on standard error");
  options->addTo(*command, "threads for tracing (default: all cores)");
  command->callback([options] { runProject(*options); });
}

}  // namespace drovelin::cli
