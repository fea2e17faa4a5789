#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "mpi/MpiBatchCommand.h"
#include "mpi/MpiRunCommand.h"
#include "mpi/RankOutput.h"
#include "mpi/tMpiSession.h"
#include "mpi/tRankAgreement.h"
#include "platform/Version.h"

namespace {

// Every failure is one line on rank 0's standard error, whatever the message held.
void reportFailure(std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  std::cerr << "drovelin-mpi: " << message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  using namespace drovelin::mpi;
  std::optional<tMpiSession> mpi;
  try {
    mpi.emplace(argc, argv);
  } catch (const std::exception& error) {
    reportFailure(error.what());
    return 1;
  }
  tRankAgreement ranks;
  const bool root = ranks.rank() == 0;

  CLI::App app{"drovelin-mpi: source-area footprints over the ranks of an MPI job"};
  app.require_subcommand(1);
  app.set_version_flag("--version", drovelin::platform::kDrovelinVersion);
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "drovelin-mpi: " + std::string(error.what()) + " (see --help)\n";
  });
  addMpiRunCommand(app, ranks);
  addMpiBatchCommand(app, ranks);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Every rank was given the same arguments and ends the same way; rank 0 says why.
    return root ? app.exit(error) : app.exit(error, discardedOutput(), discardedOutput());
  } catch (const tRankFailure& failure) {
    if (root) reportFailure(failure.reportedOn(0).message);
    return 1;
  }
  return 0;
}
