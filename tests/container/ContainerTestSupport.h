#pragma once

#include <string>
#include <vector>

#include "platform/Notice.h"
#include "support/ScratchDir.h"

namespace drovelin::testing {

// Splits a file's bytes at CR LF; a line end of any other form stays inside the line.
inline std::vector<std::string> readCrLfLines(const std::string& path) {
  const std::string bytes = readBytes(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Collects the writer's modal notices for the life of the object.
class NoticeCapture {
 public:
  NoticeCapture()
      : previous_(platform::setNoticeHandler(
            [this](const std::string& text) { notices_.push_back(text); })) {}
  ~NoticeCapture() { platform::setNoticeHandler(previous_); }
  NoticeCapture(const NoticeCapture&) = delete;
  NoticeCapture& operator=(const NoticeCapture&) = delete;

  const std::vector<std::string>& notices() const { return notices_; }

 private:
  std::vector<std::string> notices_;
  platform::NoticeHandler previous_;
};

// A container file with the given header fields and body lines between the root lines.
inline std::vector<std::string> containerLines(const std::vector<std::string>& body,
                                               const std::string& filetype = "TestFile") {
  std::vector<std::string> lines = {"<KLIMORAX_Datafile>",
                                    "<Header>",
                                    "<filetype>" + filetype + "</filetype>",
                                    "<version>3</version>",
                                    "<revisiondate>2024-05-01 10:00:00</revisiondate>",
                                    "<remark>note</remark>",
                                    "<checksum>0</checksum>",
                                    "<encryptionlevel>2</encryptionlevel>",
                                    "</Header>"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("</KLIMORAX_Datafile>");
  return lines;
}

}  // namespace drovelin::testing
