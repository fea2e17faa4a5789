/*
 * Checks that while a tNoticeBoxes exists, platform notices from the window thread or from a
 * worker become information dialogs. Once it is gone, the handler set beforehand receives them
 * again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/GuiTestSupport.h"
#include "app/tNoticeBoxes.h"
#include "platform/Notice.h"

namespace drovelin::test {
namespace {

TEST(NoticeBoxes, ShowNoticesFromAnyThreadOnTheWindowThreadWhileInstalled) {
  std::string outside;
  platform::setNoticeHandler([&outside](const std::string& aText) { outside = aText; });
  ScriptedDialogs dialogs;
  {
    tNoticeBoxes notices(dialogs);
    platform::showNotice("from the window thread");

    std::atomic<bool> returned{false};
    std::thread worker([&] {
      platform::showNotice("from a worker");
      returned.store(true);
    });
    // Events are pumped until the worker's call returns, so a notice handed to the window thread
    // can be shown meanwhile.
    EXPECT_TRUE(processEventsUntil([&] { return returned.load(); }));
    worker.join();
  }
  platform::showNotice("after the windows");

  EXPECT_EQ(dialogs.informations, (QStringList{QStringLiteral("from the window thread"),
                                               QStringLiteral("from a worker")}));
  EXPECT_EQ(outside, "after the windows");
  platform::setNoticeHandler({});
}

}  // namespace
}  // namespace drovelin::test
