#include "cli/CommandLine.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include "cli/CommandError.h"
#include "cli/Suggestion.h"
#include "platform/Version.h"

namespace drovelin::cli {

namespace {

// The exit codes of the conventions shells and scripts know; an interrupted run exits with 130
// (RunCommand).
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Every failure is one line on standard error, whatever the message held.
void reportFailure(const std::string& aMessage) {
  std::string message = aMessage;
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::cerr << "drovelin-cli: " << message << '\n';
}

void reportUsageError(const CLI::App& aApp, const std::string& aMessage) {
  const std::string suggestion = suggestionFor(aApp);
  reportFailure(aMessage + (suggestion.empty() ? "" : "; " + suggestion) + " (see --help)");
}

}  // namespace

void describeProgram(CLI::App& aApp) {
  const std::string name = std::string("drovelin-cli ") + platform::kDrovelinVersion;
  aApp.description(name + ": source-area footprints in a modelled urban microclimate");
  aApp.name("drovelin-cli");
  aApp.require_subcommand(1);
  aApp.set_version_flag("--version", name);
  aApp.footer(
      "Exit codes: 0 done, 1 failed work, 2 usage error (a command line that cannot be done "
      "as given), 130 a run stopped with Ctrl-C.");
}

int runCommandLine(CLI::App& aApp, int argc, char** argv) {
  try {
    aApp.parse(argc, argv);
  } catch (const CLI::Success& request) {
    return aApp.exit(request);  // --help or --version
  } catch (const CLI::RuntimeError& ended) {
    return ended.get_exit_code();  // a run that failed or was stopped has said so
  } catch (const CLI::ParseError& error) {
    reportUsageError(aApp, error.what());
    return kExitUsage;
  } catch (const UsageError& error) {
    reportUsageError(aApp, error.what());
    return kExitUsage;
  } catch (const std::exception& error) {
    reportFailure(error.what());
    return kExitFailed;
  }
  return 0;
}

}  // namespace drovelin::cli
