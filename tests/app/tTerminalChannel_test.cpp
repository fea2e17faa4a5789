/*
 * Checks tTerminalChannel: the share of work done, the text of the progress bar, how whole lines
 * and the redrawn bar share the terminal, that nothing reaches the status stream without a bar,
 * and the stop flag.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "app/tTerminalChannel.h"

namespace drovelin {
namespace {

using std::chrono::seconds;

// Every sample has 1234 of 4000 particles finished, so the cases differ only in interval and pass.
tRunProgress progress(std::int32_t interval, std::int32_t intervals, std::int32_t pass,
                      std::int32_t passes) {
  tRunProgress p;
  p.particlesFinished = 1234;
  p.particlesReleased = 4000;
  p.particlesRequested = 4000;
  p.interval = interval;
  p.intervals = intervals;
  p.pass = pass;
  p.passes = passes;
  return p;
}

struct WorkCase {
  const char* name;
  tRunProgress progress;
  double done;
};

class WorkDone : public testing::TestWithParam<WorkCase> {};

TEST_P(WorkDone, CountsThePassesDone) {
  EXPECT_DOUBLE_EQ(tTerminalChannel::workDone(GetParam().progress), GetParam().done);
}

// Passes run inside each interval: done = ((interval − 1) · passes + pass) / (intervals · passes).
// Interval 2 of 2 at pass 1 of 2 gives 3/4, and zero intervals gives 0 rather than a division by
// zero.
INSTANTIATE_TEST_SUITE_P(TerminalChannel, WorkDone,
                         testing::Values(WorkCase{"FirstPassOfFour", progress(1, 2, 1, 2), 0.25},
                                         WorkCase{"SecondInterval", progress(2, 2, 1, 2), 0.75},
                                         WorkCase{"LastPass", progress(2, 2, 2, 2), 1.0},
                                         WorkCase{"NoIntervals", progress(1, 0, 1, 1), 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A quarter done after 3725 s fills 5 of the 20 bar marks. The estimate left is three times as
// long again, 11175 s or 03:06:15.
TEST(TerminalChannel, BarShowsShareTimesParticlesIntervalAndPass) {
  EXPECT_EQ(tTerminalChannel::progressText(progress(1, 2, 1, 2), seconds(3725), 200),
            " 25% [#####---------------] 01:02:05 elapsed, 03:06:15 left | 1234 of 4000 "
            "particles finished | interval 1/2, pass 1/2");
  // Nothing done yet gives no estimate; the text is cut one column short of the terminal's
  // width, so that it never wraps.
  EXPECT_EQ(tTerminalChannel::progressText(progress(1, 1, 0, 1), seconds(5), 62),
            "  0% [--------------------] 00:00:05 elapsed, --:--:-- left |");
}

TEST(TerminalChannel, LinesGoOutWholeAndTheBarMovesOutOfTheirWay) {
  std::ostringstream lines;
  std::ostringstream status;
  tTerminalChannel channel(lines, status, true, 80);
  channel.Writeln("first");
  EXPECT_EQ(status.str(), "");  // no bar before the first report
  channel.reportProgress(progress(1, 1, 1, 1));
  channel.Writeln("");
  channel.Writeln("second");
  channel.clearProgress();

  EXPECT_EQ(lines.str(), "first\n\nsecond\n");
  const std::string bar =
      tTerminalChannel::progressText(progress(1, 1, 1, 1), seconds(0), 80).substr(0, 10);
  std::string expected;
  // Each draw starts with a carriage return and an erase-to-end-of-line escape. Only the first
  // draw's first ten bar characters are compared, since the elapsed time after them depends on the
  // clock.
  for (int draw = 0; draw < 3; ++draw) expected += "\r\x1b[K" + bar;
  EXPECT_EQ(status.str().substr(0, 4 + bar.size()), expected.substr(0, 4 + bar.size()));
  // The channel finishes by erasing the bar's line, leaving the cursor at its start.
  EXPECT_EQ(status.str().substr(status.str().size() - 4), "\r\x1b[K");
}

TEST(TerminalChannel, WithoutABarNothingGoesToTheStatusStream) {
  std::ostringstream lines;
  std::ostringstream status;
  tTerminalChannel channel(lines, status, false);
  channel.reportProgress(progress(1, 1, 1, 1));
  channel.refreshProgress();
  channel.Writeln("line");
  channel.clearProgress();
  EXPECT_EQ(lines.str(), "line\n");
  EXPECT_EQ(status.str(), "");
}

TEST(TerminalChannel, AStopRequestStaysUntilTheRunEnds) {
  std::ostringstream sink;
  tTerminalChannel channel(sink, sink, false);
  EXPECT_FALSE(channel.stopRequested());
  channel.requestStop();
  EXPECT_TRUE(channel.stopRequested());
}

}  // namespace
}  // namespace drovelin
