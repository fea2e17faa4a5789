/*
 * Tests the six-line block written when a run's thread dies, and tRunThread, which runs a body on
 * its own thread and keeps the exception that escaped it. The first test builds the context and
 * the error by hand and checks each line exactly. The second throws from a thread's body and
 * builds the block from the thread's own context and its kept exception. The third checks an end
 * without error, and that a second Start throws.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/tRunErrorBlock.h"
#include "run/tRunThread.h"

namespace drovelin {

namespace apptest {
// Defined in apptest so that its namespace shows in the block's lines.
struct EFoo : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An empty type, used only for the name tTypeName::of gives it.
class WindowThread {};
}  // namespace apptest

namespace {

// The block prints the error's namespace twice, the first context pair as name, namespace,
// namespace, name, and then the third pair before the second.
TEST(RunErrorBlock, FillsTheSixLines) {
  const tRunErrorContext context{4711,
                                 {"drovelin", "tCallMainThrd"},
                                 {"(global namespace)", "QThread"},
                                 {"drovelin::app", "tMainWindow"}};
  const tEscapedError error{{"drovelin::apptest", "EFoo"}, "bar"};
  const std::vector<std::string> expected = {
      "** Terminating thread 4711 **",
      "** Error in drovelin::apptest, drovelin::apptest **",
      "** Additional Info: tCallMainThrd, drovelin, drovelin, tCallMainThrd **",
      "** Additional Info: drovelin::app, drovelin::app **",
      "** Additional Info: QThread, (global namespace), QThread **",
      "** Thread raised exception in : [EFoo] bar  **",
  };
  EXPECT_EQ(runErrorBlock(context, error), expected);
}

// The thread keeps what escaped its body and its own id; the block describes both.
TEST(RunThread, ReportsTheErrorThatEscapedTheBody) {
  tRunThread thread([] { throw apptest::EFoo("bar"); });
  thread.Start();
  ASSERT_TRUE(thread.waitFor(std::chrono::seconds(30)));
  ASSERT_TRUE(thread.FatalException());
  EXPECT_NE(thread.ThreadID(), 0u);
  // The id is that of the worker: neither zero nor the id of the thread running the test.
  EXPECT_NE(thread.ThreadID(), currentThreadId());

  const std::vector<std::string> block =
      runErrorBlock(thread.errorContext(tTypeName::of<apptest::WindowThread>()),
                    tEscapedError::describe(thread.FatalException()));
  ASSERT_EQ(block.size(), 6u);
  EXPECT_EQ(block[0], "** Terminating thread " + std::to_string(thread.ThreadID()) + " **");
  EXPECT_EQ(block[2], "** Additional Info: tRunThread, drovelin, drovelin, tRunThread **");
  EXPECT_EQ(block[3], "** Additional Info: drovelin::apptest, drovelin::apptest **");
  // The worker's own class is reported as std::thread.
  EXPECT_EQ(block[4], "** Additional Info: thread, std, thread **");
  EXPECT_EQ(block[5], "** Thread raised exception in : [EFoo] bar  **");
}

TEST(RunThread, EndsWithoutErrorAndStartsOnlyOnce) {
  bool ran = false;
  tRunThread thread([&ran] { ran = true; });
  // Before Start there is nothing to wait for, so waitFor times out and returns false.
  EXPECT_FALSE(thread.waitFor(std::chrono::milliseconds(1)));  // not started yet
  thread.Start();
  EXPECT_TRUE(thread.waitFor(std::chrono::seconds(30)));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(thread.FatalException());
  // A thread starts only once; a second Start throws std::logic_error.
  EXPECT_THROW(thread.Start(), std::logic_error);
}

}  // namespace
}  // namespace drovelin
