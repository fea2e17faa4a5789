/*
 * Checks how the terminal channel splits its output: whole lines go to one stream and the progress
 * bar to a status stream. Each bar drawing begins by returning to the line's start and erasing it.
 * The bar text comes from a static method, given a progress record and a width, so it can be
 * tested apart from the channel. Without a bar the status stream stays empty.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/tTerminalChannel.h"

namespace drovelin {
namespace {

// The elapsed time is fixed at 3725 s, shown as 01:02:05. Only the share done and the time left
// differ between cases.
tRunProgress progress(double share, std::optional<double> left) {
  tRunProgress p;
  p.shareDone = share;
  p.secondsElapsed = 3725;
  p.secondsLeft = left;
  p.particlesFinished = 1234;
  p.particlesReleased = 4000;
  p.particlesRequested = 4000;
  p.interval = 1;
  p.intervals = 2;
  p.pass = 1;
  p.passes = 2;
  return p;
}

// At width 200 nothing is cut. A share of 0.25 fills 5 of the 20 bar cells, and 11175 s left reads
// 03:06:15.
TEST(TerminalChannel, BarShowsShareTimesParticlesIntervalAndPass) {
  EXPECT_EQ(tTerminalChannel::progressText(progress(0.25, 11175), 200),
            "[#####---------------] 25% done, 03:06:15 left, 01:02:05 elapsed | 1234 of 4000 "
            "particles finished | interval 1/2, pass 1/2");
  // Before the tracing has shown its pace there is no estimate; the text is cut one column
  // short of the terminal's width, so that it never wraps.
  EXPECT_EQ(tTerminalChannel::progressText(progress(0.0, std::nullopt), 62),
            "[--------------------] 0% done, --:--:-- left, 01:02:05 elaps");
  EXPECT_EQ(tTerminalChannel::progressText(progress(1.0, 0), 30), "[####################] 100% d");
}

// The drawings of the bar, each begun by returning to the line's start and erasing it.
std::vector<std::string> drawings(const std::string& aStatus) {
  std::vector<std::string> result;
  const std::string erase = "\r\x1b[K";
  // Each piece runs from one erase sequence to the next, or to the end. An empty piece is an erase
  // with no bar drawn after it.
  for (std::size_t start = 0, next; start < aStatus.size(); start = next) {
    EXPECT_EQ(aStatus.compare(start, erase.size(), erase), 0) << aStatus;
    next = aStatus.find(erase, start + erase.size());
    if (next == std::string::npos) next = aStatus.size();
    const std::string text = aStatus.substr(start + erase.size(), next - start - erase.size());
    result.push_back(text);
  }
  return result;
}

TEST(TerminalChannel, LinesGoOutWholeAndTheBarMovesOutOfTheirWay) {
  std::ostringstream lines;
  std::ostringstream status;
  tTerminalChannel channel(lines, status, true, 200);
  channel.Writeln("first");
  channel.reportProgress(progress(0.5, 10));
  channel.Writeln("");
  channel.Writeln("second");
  channel.clearProgress();
  channel.Writeln("after the run");
  channel.reportProgress(progress(1.0, 0));

  EXPECT_EQ(lines.str(), "first\n\nsecond\nafter the run\n");
  const std::string bar = tTerminalChannel::progressText(progress(0.5, 10), 200);
  // The bar is drawn after the first report and erased and redrawn around each of the two later
  // lines. clearProgress then erases it once, and after that neither a line nor the last report
  // draws it again.
  EXPECT_EQ(drawings(status.str()), (std::vector<std::string>{bar, "", bar, "", bar, ""}));
}

TEST(TerminalChannel, WithoutABarNothingGoesToTheStatusStream) {
  std::ostringstream lines;
  std::ostringstream status;
  tTerminalChannel channel(lines, status, false);
  channel.reportProgress(progress(0.5, 10));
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
