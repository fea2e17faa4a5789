#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run/tTerminalChannel.h"

namespace drovelin {
namespace {

using std::chrono::seconds;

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

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const WorkCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class WorkDone : public testing::TestWithParam<WorkCase> {};

TEST_P(WorkDone, CountsThePassesDone) {
  EXPECT_DOUBLE_EQ(tTerminalChannel::workDone(GetParam().progress), GetParam().done);
}

INSTANTIATE_TEST_SUITE_P(TerminalChannel, WorkDone,
                         testing::Values(WorkCase{"FirstPassOfFour", progress(1, 2, 1, 2), 0.25},
                                         WorkCase{"SecondInterval", progress(2, 2, 1, 2), 0.75},
                                         WorkCase{"LastPass", progress(2, 2, 2, 2), 1.0},
                                         WorkCase{"NoIntervals", progress(1, 0, 1, 1), 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalChannel, BarShowsShareTimesParticlesIntervalAndPass) {
  EXPECT_EQ(tTerminalChannel::progressText(progress(1, 2, 1, 2), seconds(3725), 200),
            " 25% [#####---------------] 01:02:05 elapsed, 03:06:15 left | 1234 of 4000 "
            "particles finished | interval 1/2, pass 1/2");
  // Nothing done yet gives no estimate; the text is cut one column short of the terminal's
  // width, so that it never wraps.
  EXPECT_EQ(tTerminalChannel::progressText(progress(1, 1, 0, 1), seconds(5), 62),
            "  0% [--------------------] 00:00:05 elapsed, --:--:-- left |");
  // Before the first report the clock alone.
  EXPECT_EQ(tTerminalChannel::progressText(std::nullopt, seconds(65), 80),
            "  0% [--------------------] 00:01:05 elapsed");
}

// The drawings of the bar, each begun by returning to the line's start and erasing it, with
// clock times masked: the tests must not depend on how long they take.
std::vector<std::string> drawings(const std::string& aStatus) {
  std::vector<std::string> result;
  const std::string erase = "\r\x1b[K";
  for (std::size_t start = 0, next; start < aStatus.size(); start = next) {
    EXPECT_EQ(aStatus.compare(start, erase.size(), erase), 0) << aStatus;
    next = aStatus.find(erase, start + erase.size());
    if (next == std::string::npos) next = aStatus.size();
    const std::string text = aStatus.substr(start + erase.size(), next - start - erase.size());
    result.push_back(std::regex_replace(text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T"));
  }
  return result;
}

TEST(TerminalChannel, LinesGoOutWholeAndTheBarMovesOutOfTheirWay) {
  std::ostringstream lines;
  std::ostringstream status;
  tTerminalChannel channel(lines, status, true, 200);
  channel.Writeln("first");
  channel.reportProgress(progress(1, 1, 1, 1));
  channel.Writeln("");
  channel.Writeln("second");
  channel.clearProgress();
  channel.Writeln("after the run");
  channel.refreshProgress();

  EXPECT_EQ(lines.str(), "first\n\nsecond\nafter the run\n");
  const std::string waiting = "  0% [--------------------] T elapsed";
  const std::string reported =
      drawings("\r\x1b[K" + tTerminalChannel::progressText(progress(1, 1, 1, 1), seconds(0), 200))
          .at(0);
  EXPECT_EQ(drawings(status.str()),
            (std::vector<std::string>{waiting, reported, "", reported, "", reported, ""}));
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
