#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliProcess.h"

namespace drovelin::test {

// drovelin-mpi as the tests start it, through mpirun: the paths of both are built into the tests
// (DROVELIN_MPIEXEC, DROVELIN_MPI). More ranks than the machine may have cores (--oversubscribe),
// as root when the tests run as root, and with a time limit after which mpirun ends the job, so
// that a rank left waiting shows as a failure instead of a hang.
class MpiJob {
 public:
  // mpirun -np aRanks drovelin-mpi aArgs...
  static std::vector<std::string> onRanks(int aRanks, const std::vector<std::string>& aArgs) {
    std::vector<std::string> args = mpirunOptions();
    args.insert(args.end(), {"-np", std::to_string(aRanks), program()});
    args.insert(args.end(), aArgs.begin(), aArgs.end());
    return args;
  }
  // One rank per folder, each rank working in its folder: mpirun -np 1 -wdir A drovelin-mpi
  // aArgs... : -np 1 -wdir B drovelin-mpi aArgs...
  static std::vector<std::string> inFolders(const std::vector<std::filesystem::path>& aFolders,
                                            const std::vector<std::string>& aArgs) {
    std::vector<std::string> args = mpirunOptions();
    for (std::size_t n = 0; n < aFolders.size(); ++n) {
      if (n > 0) args.push_back(":");
      args.insert(args.end(), {"-np", "1", "-wdir", aFolders[n].string(), program()});
      args.insert(args.end(), aArgs.begin(), aArgs.end());
    }
    return args;
  }

  static CliResult run(const std::filesystem::path& aScratch,
                       const std::vector<std::string>& aMpirunArgs) {
    return CliProcess(aScratch, mpiexec(), aMpirunArgs).finish();
  }
  static std::string mpiexec() { return DROVELIN_MPIEXEC; }

  // The process id of rank aRank of the job mpirun aMpirun started on this machine, -1 while
  // there is none: a child of mpirun whose environment names the rank.
  static pid_t rankProcess(pid_t aMpirun, int aRank) {
    const std::string rankEntry = "OMPI_COMM_WORLD_RANK=" + std::to_string(aRank);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (parentOf(entry.path()) != aMpirun) continue;
      // The variables, each ended by a NUL: one after a NUL is a whole entry.
      std::ifstream environment(entry.path() / "environ", std::ios::binary);
      const std::string variables =
          '\0' + std::string{std::istreambuf_iterator<char>(environment), {}};
      if (variables.find('\0' + rankEntry + '\0') != std::string::npos) {
        return static_cast<pid_t>(std::stol(name));
      }
    }
    return -1;
  }

 private:
  static std::vector<std::string> mpirunOptions() {
    std::vector<std::string> options = {"--oversubscribe", "--timeout", "120"};
    if (geteuid() == 0) options.emplace_back("--allow-run-as-root");
    return options;
  }
  static std::string program() { return DROVELIN_MPI; }
  // The fourth field of /proc/PID/stat, after the command name in parentheses.
  static pid_t parentOf(const std::filesystem::path& aProcess) {
    std::ifstream stat(aProcess / "stat");
    const std::string line{std::istreambuf_iterator<char>(stat), {}};
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    char state = 0;
    long parent = -1;
    std::istringstream(line.substr(nameEnd + 1)) >> state >> parent;
    return static_cast<pid_t>(parent);
  }
};

}  // namespace drovelin::test
