/*
 * Checks the framed lines tRunSummary gives at a run's start and finish, each under the date and
 * time conventions its FormatSettingsGuard installs for the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/RunFixture.h"
#include "run/tRunSummary.h"

namespace drovelin {
namespace {

using Lines = std::vector<std::string>;
const std::string kStars(54, '*');

TEST(RunSummary, StartFramesTheStartTime) {
  test::FormatSettingsGuard settings(platform::FormatSettings::usEnglishOutput());
  EXPECT_EQ(tRunSummary::startLines(platform::encodeDateTime(2021, 5, 11, 14, 30, 15)),
            (Lines{kStars, "Simulation started: 2021-05-11 2:30:15 PM", kStars, ""}));
}

TEST(RunSummary, FinishGivesTimeElapsedAndTotals) {
  test::FormatSettingsGuard settings(test::dayFirstSettings());
  const platform::TDateTime start = platform::encodeDateTime(2021, 5, 11, 23, 0, 0);
  // The end is 1 h 2 min 5.999 s after the start, across midnight; the elapsed line shows 5
  // seconds, so the milliseconds are cut off, not rounded.
  const platform::TDateTime end = platform::encodeDateTime(2021, 5, 12, 0, 2, 5, 999);
  EXPECT_EQ(tRunSummary::finishLines(start, end, 781, 4000),
            (Lines{"", kStars, "Simulation finished: 12.05.2021 00:02:05",
                   "1 hour(s), 2 minute(s), 5 second(s) elapsed since start of the simulation",
                   "Total amount of particles through emitter: 781",
                   "Total amount of particles simulated: 4000", kStars}));
}

}  // namespace
}  // namespace drovelin
