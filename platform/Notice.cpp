#include "platform/Notice.h"

#include <iostream>
#include <mutex>

namespace drovelin::platform {

namespace {

// Standard error is line-oriented: a notice with line breaks would read as several.
void printToStandardError(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::cerr << line << std::endl;
}

struct NoticeChannel {
  std::mutex mutex;
  NoticeHandler handler = printToStandardError;
};

NoticeChannel& noticeChannel() {
  static NoticeChannel channel;
  return channel;
}

}  // namespace

void showNotice(const std::string& text) {
  NoticeHandler handler;
  {
    auto& channel = noticeChannel();
    std::lock_guard lock(channel.mutex);
    handler = channel.handler;
  }
  // Called outside the lock: a modal handler may take long or show a notice itself.
  handler(text);
}

NoticeHandler setNoticeHandler(NoticeHandler handler) {
  auto& channel = noticeChannel();
  std::lock_guard lock(channel.mutex);
  NoticeHandler previous = std::move(channel.handler);
  channel.handler = handler ? std::move(handler) : NoticeHandler(printToStandardError);
  return previous;
}

}  // namespace drovelin::platform
