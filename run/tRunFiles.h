#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace drovelin {

// The files a run has written, in the order it first wrote them. Kept by the run's thread,
// readable from any other while the run goes: the run ends by listing them, and the main
// window opens the last text output.
class tRunFiles {
 public:
  // Records a file the run writes; true the first time the run writes it.
  bool add(const std::filesystem::path& aFile);
  // The same for a text output, which also becomes the last one.
  void addTextOutput(const std::filesystem::path& aFile);
  void clear();

  std::vector<std::filesystem::path> written() const;
  std::optional<std::filesystem::path> lastTextOutput() const;

 private:
  mutable std::mutex fMutex;
  std::vector<std::filesystem::path> fWritten;
  std::set<std::filesystem::path> fKnown;
  std::optional<std::filesystem::path> fLastTextOutput;
};

}  // namespace drovelin
