#include "cli/RunCommand.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "cli/CommandError.h"
#include "cli/EstimatorOptions.h"
#include "cli/FileKind.h"
#include "cli/NumberForms.h"
#include "modeldata/u_ZDXFile.h"
#include "project/u_tTRAFile.h"
#include "run/tOutputFolder.h"
#include "run/tRunErrorBlock.h"
#include "run/tRunThread.h"
#include "run/tSimulationRun.h"
#include "run/tTerminalChannel.h"

namespace drovelin::cli {

namespace {

// Exit code of a run stopped with Ctrl-C, as shells report a process ended by SIGINT.
constexpr int kExitStopped = 130;
constexpr auto kRefreshInterval = std::chrono::milliseconds(250);
constexpr int kMaxThreads = 1024;
// The earlier files a refusal names before it only counts the rest.
constexpr std::size_t kNamedFiles = 5;

struct RunOptions {
  std::string projectFile;
  std::uint64_t seed = 0;
  CLI::Option* seedOption = nullptr;
  int threads = 0;
  std::string outputFolder;
  bool overwrite = false;
  EstimatorOptions estimator;
};

std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onInterrupt(int) {
  gInterrupted.store(true);
}

// Ctrl-C asks the run to stop between passes; a second Ctrl-C ends the program at once, as the
// handler is reset after its first call.
class InterruptGuard {
 public:
  InterruptGuard() {
    gInterrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &fPrevious);
  }
  ~InterruptGuard() { sigaction(SIGINT, &fPrevious, nullptr); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction fPrevious {};
};

int terminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

tRunSettings settingsOf(const RunOptions& options) {
  requireFileKind(options.projectFile, tFileKind::Project);
  tTRAFile project;
  project.LoadFromFile(options.projectFile);
  tRunSettings settings = tRunSettings::fromProject(project);
  // "Start Tracing" does nothing without a model data file; here that is worth saying.
  if (settings.modelFile.empty()) {
    throw CommandError(options.projectFile + ": the project names no model data file");
  }
  if (!std::filesystem::is_regular_file(settings.modelFile)) {
    throw CommandError(options.projectFile + ": the model data file " + settings.modelFile +
                       " does not exist");
  }
  if (options.seedOption->count() > 0) settings.seed = options.seed;
  settings.threads = options.threads;
  settings.outputFolder = options.outputFolder;
  options.estimator.applyTo(settings);
  return settings;
}

// A run writes its outputs under names that only depend on the model and the settings, so a
// second run into the same folder would replace the first one's files: it is refused unless
// asked for. A header that cannot be read is left for the run to report.
void refuseToReplaceEarlierFiles(const tRunSettings& settings) {
  TZDXFile header;
  if (header.ReadFile(settings.modelFile) != 0) return;
  const std::filesystem::path folder = tOutputFolder::of(settings);
  std::vector<std::string> replaced;
  try {
    replaced = tOutputFolder::filesReplaced(folder, header, settings);
  } catch (const std::invalid_argument&) {
    return;
  }
  if (replaced.empty()) return;
  std::string names;
  for (std::size_t n = 0; n < replaced.size() && n < kNamedFiles; ++n) {
    names += (n > 0 ? ", " : "") + replaced[n];
  }
  if (replaced.size() > kNamedFiles) {
    names += fmt::format(" and {} more", replaced.size() - kNamedFiles);
  }
  throw CommandError(fmt::format(
      "the output folder {} holds {} file(s) of an earlier run that this run would replace: {}; "
      "give --overwrite to replace them, or --output-dir DIR to write elsewhere",
      folder.string(), replaced.size(), names));
}

std::string statisticsLine(const tRunTotals& totals) {
  const std::string perSubStep =
      totals.subSteps > 0 ? fmt::format("{:.1f} ns", totals.tracingSeconds * 1e9 * totals.threads /
                                                         static_cast<double>(totals.subSteps))
                          : std::string("-");
  return fmt::format(
      "run statistics: {} particles released, {} sub-steps, tracing {:.3f} s, {} per sub-step "
      "per thread ({} threads)",
      totals.particlesReleased, totals.subSteps, totals.tracingSeconds, perSubStep, totals.threads);
}

}  // namespace

// One run of the command on the program's main thread, which plays the part of the window
// thread: it starts the worker, keeps the progress bar moving, turns Ctrl-C into a stop request
// and reports the end.
class RunSession {
 public:
  explicit RunSession(const tRunSettings& settings)
      : fChannel(std::cout, std::cerr, isatty(STDERR_FILENO) == 1, terminalColumns()),
        fRun(fChannel),
        fThread([this, settings] { fRun.Execute(settings); }) {}

  int run() {
    InterruptGuard interrupts;
    fThread.Start();
    while (!fThread.waitFor(kRefreshInterval)) {
      if (gInterrupted.load() && !fChannel.stopRequested()) {
        fChannel.requestStop();
        fChannel.Writeln(
            "Stop requested: the run ends after the current pass (Ctrl-C again ends it at once)");
      }
      fChannel.reportProgress(fRun.monitor().progress.now());
    }
    fThread.WaitFor();
    fChannel.clearProgress();
    return reportEnd();
  }

 private:
  // A failed run's error block goes to standard error with the other news of failure; standard
  // output keeps the run's messages.
  int reportEnd() {
    int exitCode = fRun.totals().stoppedByUser ? kExitStopped : 0;
    if (const std::exception_ptr error = fThread.FatalException()) {
      const tEscapedError escaped = tEscapedError::describe(error);
      for (const std::string& line :
           runErrorBlock(fThread.errorContext(tTypeName::of<RunSession>()), escaped)) {
        std::cerr << line << '\n';
      }
      std::cerr << "drovelin-cli: the run failed: " << escaped.message << '\n';
      exitCode = 1;
    }
    std::cerr << statisticsLine(fRun.totals()) << std::endl;
    return exitCode;
  }

  tTerminalChannel fChannel;
  tSimulationRun fRun;
  tRunThread fThread;
};

namespace {

void runProject(const RunOptions& options) {
  const tRunSettings settings = settingsOf(options);
  if (!options.overwrite) refuseToReplaceEarlierFiles(settings);
  RunSession session(settings);
  if (const int exitCode = session.run(); exitCode != 0) throw CLI::RuntimeError(exitCode);
}

}  // namespace

void addRunCommand(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* command = app.add_subcommand(
      "run",
      "Run a project as \"Start Tracing\" does: outputs in the folder \"trajectory\" beside the "
      "model data folder (or --output-dir), messages on standard output, a progress bar and "
      "the run statistics on standard error");
  command->add_option("PROJECT", options->projectFile, "project file, PROJECT.tra")->required();
  options->seedOption = wholeNumber(
      command->add_option("--seed", options->seed,
                          "seed of the particles' random streams; the same seed gives the same "
                          "footprints on any number of threads (default: from the clock)"),
      0, std::numeric_limits<std::uint64_t>::max());
  wholeNumber(command->add_option("--threads", options->threads,
                                  "threads for tracing (default: all cores)"),
              0, kMaxThreads);
  command->add_option("--output-dir", options->outputFolder,
                      "folder for the outputs (created when missing; default: the folder "
                      "\"trajectory\" one level above the model data folder)");
  command->add_flag("--overwrite", options->overwrite,
                    "replace the files an earlier run left in the output folder under the names "
                    "this run writes; without it such a run is refused");
  options->estimator.addTo(*command);
  command->callback([options] { runProject(*options); });
}

}  // namespace drovelin::cli
