#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace drovelin::test {

struct CliResult {
  int exitCode = -1;  // the signal number plus 128 when a signal ended the process
  std::string out;
  std::string err;
};

// drovelin-cli (found through DROVELIN_CLI) running as a child process in the "C" locale, so that
// dates and times come in the neutral default forms. Standard output comes through a pipe that
// can be read while the program runs; standard error goes to a file in a scratch folder.
class CliProcess {
 public:
  CliProcess(const std::filesystem::path& aScratch, const std::vector<std::string>& aArgs)
      : CliProcess(aScratch, cliProgram(), aArgs) {}
  // The path of drovelin-cli, empty when DROVELIN_CLI is not set.
  static std::string cliProgram() {
    const char* cli = std::getenv("DROVELIN_CLI");
    return cli != nullptr ? cli : "";
  }
  // Any other program, run the same way.
  CliProcess(const std::filesystem::path& aScratch, const std::string& aProgram,
             const std::vector<std::string>& aArgs)
      : fErrFile((aScratch / "stderr.txt").string()) {
    if (aProgram.empty()) {
      ADD_FAILURE() << "DROVELIN_CLI is not set";
      return;
    }
    const char* cli = aProgram.c_str();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      ADD_FAILURE() << "no pipe: " << std::strerror(errno);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, fErrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    std::vector<std::string> args{cli};
    args.insert(args.end(), aArgs.begin(), aArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"LC_ALL=C"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "LC_ALL=", 7) != 0) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    if (posix_spawn(&fPid, cli, &actions, nullptr, argv.data(), envp.data()) != 0) {
      ADD_FAILURE() << "cannot start " << cli;
      fPid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    fOut = pipeEnds[0];
  }
  ~CliProcess() {
    if (fPid > 0) finish();
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Reads standard output until a line starting with aPrefix has come; false at its end.
  bool waitForLineStartingWith(const std::string& aPrefix) {
    for (;;) {
      for (std::size_t start = fScanned, end;
           (end = fOutText.find('\n', start)) != std::string::npos; start = end + 1) {
        fScanned = end + 1;
        if (fOutText.compare(start, aPrefix.size(), aPrefix) == 0) return true;
      }
      if (!readSome()) return false;
    }
  }

  void interrupt() const { kill(fPid, SIGINT); }
  pid_t pid() const { return fPid; }

  // Reads the rest of standard output and waits for the end.
  CliResult finish() {
    while (readSome()) {
    }
    int status = 0;
    if (fPid > 0) waitpid(fPid, &status, 0);
    fPid = -1;
    if (fOut >= 0) close(fOut);
    fOut = -1;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, fOutText, readFile(fErrFile)};
  }

 private:
  bool readSome() {
    if (fOut < 0) return false;
    char buffer[4096];
    const ssize_t count = read(fOut, buffer, sizeof buffer);
    if (count <= 0) return false;
    fOutText.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  static std::string readFile(const std::string& aPath) {
    std::ifstream file(aPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  std::string fErrFile;
  pid_t fPid = -1;
  int fOut = -1;
  std::string fOutText;
  std::size_t fScanned = 0;
};

inline CliResult runCli(const std::filesystem::path& aScratch,
                        const std::vector<std::string>& aArgs) {
  return CliProcess(aScratch, aArgs).finish();
}

inline CliResult runProgram(const std::filesystem::path& aScratch, const std::string& aProgram,
                            const std::vector<std::string>& aArgs) {
  return CliProcess(aScratch, aProgram, aArgs).finish();
}

// The lines of a text, split at LF with a CR before it dropped.
inline std::vector<std::string> splitLines(const std::string& aText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = aText.find('\n', start)) != std::string::npos; start = end + 1) {
    std::size_t last = end;
    if (last > start && aText[last - 1] == '\r') --last;
    lines.push_back(aText.substr(start, last - start));
  }
  if (start < aText.size()) lines.push_back(aText.substr(start));
  return lines;
}

}  // namespace drovelin::test
