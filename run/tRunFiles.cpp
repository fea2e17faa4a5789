/*
 * Records the run's written files under one mutex, so the run thread can add while other threads
 * read copies of the list and the last text output.
 */
#include "run/tRunFiles.h"

namespace drovelin {

bool tRunFiles::add(const std::filesystem::path& aFile) {
  std::lock_guard lock(fMutex);
  // The set keeps out a file written twice; the vector keeps the order of first writes.
  if (!fKnown.insert(aFile).second) return false;
  fWritten.push_back(aFile);
  return true;
}

void tRunFiles::addTextOutput(const std::filesystem::path& aFile) {
  // A text output written again still becomes the last one, even though add returns false.
  add(aFile);
  std::lock_guard lock(fMutex);
  fLastTextOutput = aFile;
}

void tRunFiles::clear() {
  std::lock_guard lock(fMutex);
  fWritten.clear();
  fKnown.clear();
  fLastTextOutput.reset();
}

std::vector<std::filesystem::path> tRunFiles::written() const {
  std::lock_guard lock(fMutex);
  return fWritten;
}

std::optional<std::filesystem::path> tRunFiles::lastTextOutput() const {
  std::lock_guard lock(fMutex);
  return fLastTextOutput;
}

}  // namespace drovelin
