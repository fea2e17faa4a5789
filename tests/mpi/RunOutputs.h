#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "support/ScratchDir.h"

namespace drovelin::test {

// Whether a line tells when it was written or how long the run took: the run log's elapsed
// time, the text outputs' and footprint headers' times of writing, the messages' start and end.
inline bool tellsTheTime(const std::string& aLine) {
  for (const char* clock : {"elapsed since start of the simulation", "<datetime>", "<revisiondate>",
                            "Simulation started: ", "Simulation finished: "}) {
    if (aLine.find(clock) != std::string::npos) return true;
  }
  return false;
}

// A text without its lines that tell the time.
inline std::string timeless(const std::string& aText) {
  std::string kept;
  for (const std::string& line : splitLines(aText)) {
    if (!tellsTheTime(line)) kept += line + "\n";
  }
  return kept;
}

// The files a run left in a folder, by name, each as its bytes; the text files without the
// lines that tell the time.
inline std::map<std::string, std::string> outputsIn(const std::filesystem::path& aFolder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = readBytes(entry.path());
    const bool text = name.ends_with(".log") || name.ends_with(".xml") || name.ends_with(".ZDX");
    files[name] = text ? timeless(bytes) : bytes;
  }
  return files;
}

inline std::vector<std::string> namesOf(const std::map<std::string, std::string>& aFiles) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : aFiles) names.push_back(name);
  return names;
}

// A CSV line without its field aField (from 0).
inline std::string withoutField(const std::string& aLine, std::size_t aField) {
  std::size_t start = 0;
  for (std::size_t n = 0; n < aField && start != std::string::npos; ++n) {
    start = aLine.find(',', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return aLine;
  const std::size_t end = aLine.find(',', start);
  return aLine.substr(0, start) + (end == std::string::npos ? "" : aLine.substr(end + 1));
}

}  // namespace drovelin::test
