/*
 * Tests the notice hook: setNoticeHandler installs a function that receives each showNotice text
 * and returns the handler it replaced, and an empty handler falls back to printing on standard
 * error.
 */
#include "platform/Notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drovelin::platform {
namespace {

TEST(Notice, AnInstalledHandlerReceivesTheTextAndCanBeReplacedBack) {
  std::vector<std::string> received;
  // The returned handler is kept so the one in force before can be reinstalled after the check.
  const NoticeHandler previous =
      setNoticeHandler([&](const std::string& text) { received.push_back(text); });
  showNotice("XFile: No open element to write to file");
  EXPECT_EQ(received, std::vector<std::string>{"XFile: No open element to write to file"});
  setNoticeHandler(previous);
  testing::internal::CaptureStderr();
  showNotice("after restoring");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after restoring\n");
  EXPECT_EQ(received.size(), 1u);
}

TEST(Notice, TheDefaultPrintsOneLineToStandardError) {
  setNoticeHandler({});
  testing::internal::CaptureStderr();
  // The default turns each CR and LF into a blank, so the two-character break becomes two blanks,
  // and it ends the text with a single newline.
  showNotice("first\r\nsecond");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first  second\n");
}

}  // namespace
}  // namespace drovelin::platform
