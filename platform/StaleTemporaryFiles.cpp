/*
 * Names the atomic writer's temporary files and removes those whose writing process has gone. A
 * name is recognised by parsing the process id back out of it, and a process counts as gone only
 * when kill with signal 0 reports it missing.
 */
#include "platform/StaleTemporaryFiles.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace drovelin::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".tmp-";

bool isNumber(std::string_view text, long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars accepts a minus, so the value check refuses negative numbers; empty text and
  // trailing characters are refused too.
  return !text.empty() && error == std::errc{} && stop == end && value >= 0;
}

// The process id in a name of the form ".STEM.tmp-PID-n.EXT" or ".STEM.tmp-PID-n", none for any
// other name.
std::optional<long> writerProcessOf(std::string_view name) {
  // Example: ".grid.tmp-4711-3.nc" has the marker at 5, leaves "4711-3" once the extension is cut,
  // and gives process 4711; a marker before index 2 would leave an empty stem and is refused.
  const std::size_t marker = name.rfind(kMarker);
  if (!name.starts_with('.') || marker == std::string_view::npos || marker < 2) return {};
  std::string_view numbers = name.substr(marker + kMarker.size());
  numbers = numbers.substr(0, numbers.find('.'));
  const std::size_t dash = numbers.find('-');
  long processId = 0;
  long number = 0;
  if (dash == std::string_view::npos || !isNumber(numbers.substr(0, dash), processId) ||
      !isNumber(numbers.substr(dash + 1), number) || processId == 0) {
    return {};
  }
  return processId;
}

// A process that exists but belongs to someone else answers with EPERM.
bool processRuns(long processId) {
  // Signal 0 sends nothing and only checks that the process exists; any other failure, such as
  // ESRCH, counts as not running.
  return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string temporaryFileName(const fs::path& target, long processId, unsigned number) {
  return fmt::format(".{}{}{}-{}{}", target.stem().string(), kMarker, processId, number,
                     target.extension().string());
}

std::vector<fs::path> removeStaleTemporaryFiles(const fs::path& folder) {
  std::vector<fs::path> removed;
  std::error_code error;
  // With the error_code overload a folder that cannot be read gives an empty loop and an empty
  // result instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::optional<long> writer = writerProcessOf(entry.path().filename().string());
    if (!writer || processRuns(*writer) || !entry.is_regular_file(error)) continue;
    if (fs::remove(entry.path(), error)) removed.push_back(entry.path());
  }
  return removed;
}

}  // namespace drovelin::platform
