#include "run/tRunSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/RunFixture.h"
#include "run/tRunThread.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// Keeps what the run writes from its worker and the progress both threads hand over.
class SharedChannel final : public tMessageChannel {
 public:
  void Writeln(const std::string& aStr) override {
    const std::lock_guard lock(fMutex);
    fLines.push_back(aStr);
  }
  void reportProgress(const tRunProgress& aProgress) override {
    const std::lock_guard lock(fMutex);
    fProgress.push_back(aProgress);
  }
  std::vector<std::string> lines() const {
    const std::lock_guard lock(fMutex);
    return fLines;
  }
  std::vector<tRunProgress> progress() const {
    const std::lock_guard lock(fMutex);
    return fProgress;
  }

 private:
  mutable std::mutex fMutex;
  std::vector<std::string> fLines;
  std::vector<tRunProgress> fProgress;
};

tRunInputs claimedInputs(const tRunSettings& aSettings) {
  tRunInputs inputs(aSettings);
  inputs.claimOutputFolder(tOutputFolderPolicy(tOutputFolderPolicy::tMode::Replace));
  return inputs;
}

// As the front ends follow a run: refreshing until the end.
void followToTheEnd(tRunSession& aSession) {
  while (!aSession.waitFor(tRunSession::kRefreshInterval)) aSession.refresh();
}

TEST(RunSession, RunsOnItsWorkerWhileTheStartingThreadFollowsTheProgress) {
  ScratchDir dir;
  SharedChannel channel;
  tRunSession session(channel);
  EXPECT_FALSE(session.hasStarted());
  EXPECT_FALSE(session.waitFor(std::chrono::milliseconds(0)));
  session.start(claimedInputs(test::smallRun(dir)));
  followToTheEnd(session);
  session.refresh();

  EXPECT_FALSE(session.fatalException());
  EXPECT_NE(session.threadId(), 0u);
  EXPECT_NE(session.threadId(), currentThreadId());
  EXPECT_EQ(session.totals().particlesReleased, 300);
  ASSERT_FALSE(channel.progress().empty());
  EXPECT_EQ(channel.progress().back().shareDone, 1.0);
  EXPECT_EQ(channel.lines().back().rfind("  ", 0), 0u) << "the files written come last";
  // Another folder: the session's own inputs still hold the first.
  tRunSettings again = test::smallRun(dir);
  again.outputFolder = dir.path("again");
  EXPECT_THROW(session.start(claimedInputs(again)), std::logic_error);
}

// The stop comes between passes, and the thread that asked for it waits for the end.
TEST(RunSession, StopsAfterThePassAndWaitsForTheEnd) {
  ScratchDir dir;
  tRunSettings settings = test::smallRun(dir);
  settings.duration = 5 * 2000;  // far more intervals than the test waits for
  SharedChannel channel;
  tRunSession session(channel);
  session.start(claimedInputs(settings));
  session.stopAndWait([] {});

  EXPECT_TRUE(session.waitFor(std::chrono::milliseconds(0)));
  EXPECT_TRUE(session.totals().stoppedByUser);
  EXPECT_FALSE(session.fatalException());
  EXPECT_LT(session.monitor().progress.now().interval, 2000);
}

// What ended a run is kept for the error block, with the worker that ran it.
TEST(RunSession, KeepsTheErrorThatEndedTheRun) {
  ScratchDir dir;
  const tRunSettings settings = test::smallRun(dir);
  tRunInputs inputs = claimedInputs(settings);
  fs::remove(dir.file("model/atm/Flat.ZDT"));
  SharedChannel channel;
  tRunSession session(channel);
  session.start(std::move(inputs));
  followToTheEnd(session);

  ASSERT_TRUE(session.fatalException());
  const tRunErrorContext context = session.errorContext(tTypeName::of<SharedChannel>());
  EXPECT_EQ(context.threadId, session.threadId());
  EXPECT_EQ(context.threadClass.name, "tRunThread");
}

}  // namespace
}  // namespace drovelin
