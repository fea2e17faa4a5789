/*
 * Checks the text of the run log and reading values back from it. Lines are built by free
 * functions: header lines with detector bounds and run settings, one line per output interval, an
 * elapsed-time line and a framed closing summary. saveRunLog writes them as logFile.log. Output
 * that depends on locale is checked under a FormatSettingsGuard for US English and for day-first
 * settings. The read-back functions take a list of lines and give an empty optional when a line is
 * missing or its value does not parse.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/RunLog.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "support/ScratchDir.h"
#include "support/TestFormatSettings.h"
#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

using Lines = std::vector<std::string>;

TEST(RunLogHeader, ListsTheSettingsInGeneralFormWithTheDecimalSeparatorInForce) {
  // The bounds print in general form: 100.0 as "100" and 1e-5 as "1E-5". Only the decimal
  // separator changes between the two settings.
  const tDetector detector{10.5, 100.0, 0.25, 3.0, 0.0, 1e-5};
  const Lines expectedTail = {"Particles traced: 6000000", "Output interval [s]: 600",
                              "Simulation duration [s]: 1200", "Date;Time;TotalParticles"};
  {
    // The guard sits in its own block, so the US settings end before the day-first guard takes
    // over.
    test::FormatSettingsGuard settings(platform::FormatSettings::usEnglishOutput());
    const Lines lines = runLogHeaderLines(detector, 6000000, 600, 1200);
    EXPECT_EQ(lines[0],
              "Detector xMin: 10.5 Detector xMax: 100 Detector yMin: 0.25 Detector yMax: 3 "
              "Detector zMin: 0 Detector zMax: 1E-5");
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), expectedTail);
  }
  test::FormatSettingsGuard settings(test::dayFirstSettings());
  EXPECT_EQ(runLogHeaderLines(detector, 6000000, 600, 1200)[0],
            "Detector xMin: 10,5 Detector xMax: 100 Detector yMin: 0,25 Detector yMax: 3 "
            "Detector zMin: 0 Detector zMax: 1E-5");
}

TEST(RunLogInterval, WritesDateTimeAndReleasedParticlesWithTheSettingsInForce) {
  const platform::TDateTime time = platform::encodeDateTime(2018, 6, 21, 5, 50, 0);
  {
    test::FormatSettingsGuard settings(platform::FormatSettings::usEnglishOutput());
    // The US form writes the date as year-month-day and a 12-hour time. The day-first form, below,
    // writes day.month.year and a zero-padded 24-hour time.
    EXPECT_EQ(runLogIntervalLine(time, 1500000), "2018-06-21;5:50:00 AM;1500000");
  }
  test::FormatSettingsGuard settings(test::dayFirstSettings());
  EXPECT_EQ(runLogIntervalLine(time, 7), "21.06.2018;05:50:00;7");
}

struct ElapsedCase {
  const char* name;
  std::int64_t milliseconds;
  const char* numbers;
};

const ElapsedCase kElapsedCases[] = {
    {"HoursMinutesSecondsTruncated", (2 * 3600 + 3 * 60 + 4) * 1000 + 500,
     "2 hour(s), 3 minute(s), 4 second(s)"},
    {"HoursAreNotWrappedAtADay", 25 * 3600 * 1000, "25 hour(s), 0 minute(s), 0 second(s)"},
    {"UnderASecond", 999, "0 hour(s), 0 minute(s), 0 second(s)"},
    {"EndBeforeStartCountsTheDistance", -(3600 + 61) * 1000, "1 hour(s), 1 minute(s), 1 second(s)"},
};

class ElapsedCases : public testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedCases, CountsWholeUnitsOfTheDistanceInMilliseconds) {
  const ElapsedCase& c = GetParam();
  const platform::TDateTime start = platform::encodeDateTime(2018, 6, 21, 12, 0, 0);
  EXPECT_EQ(elapsedTimeLine(start, platform::incMilliSecond(start, c.milliseconds)),
            std::string(c.numbers) + " elapsed since start of the simulation");
}

INSTANTIATE_TEST_SUITE_P(Durations, ElapsedCases, testing::ValuesIn(kElapsedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunLogClosing, SummarisesTheRunBetweenFrames) {
  const platform::TDateTime start = platform::encodeDateTime(2018, 6, 21, 12, 0, 0);
  const platform::TDateTime end = platform::incMilliSecond(start, 65000);
  // The summary sits between two frame lines of 54 asterisks each.
  const std::string frame(54, '*');
  const std::string elapsed =
      "0 hour(s), 1 minute(s), 5 second(s) elapsed since start of the simulation";
  EXPECT_EQ(runLogClosingLines({start, end, 42, 1500, false}),
            (Lines{frame, "Simulation finished!", elapsed,
                   "Total amount of particles through emitter: 42",
                   "Total amount of particles simulated: 1500", frame}));
  // The final flag selects the stopped-by-user wording on the second line.
  EXPECT_EQ(runLogClosingLines({start, end, 42, 1500, true})[1], "Simulation stopped by the user!");
}

TEST(RunLogFile, ReplacesTheFileWithCrLfLines) {
  ScratchDir dir;
  // The second save must replace this content, not append to it.
  saveRunLog(dir.root(), {"first"});
  saveRunLog(dir.root(), {"Date;Time;TotalParticles", "2018-06-21;5:50:00 AM;5"});
  std::ifstream file(dir.root() / "logFile.log", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
            "Date;Time;TotalParticles\r\n2018-06-21;5:50:00 AM;5\r\n");
}

TEST(RunLogFile, AFolderThatCannotBeWrittenGivesAnErrorNamingTheFile) {
  ScratchDir dir;
  try {
    saveRunLog(dir.root() / "missing", {"line"});
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    // The error names the log file inside the folder, not the folder itself.
    EXPECT_EQ(error.path(), dir.root() / "missing" / "logFile.log");
  }
}

TEST(RunLogReadBack, FindsTheIntervalAndTheParticlesReleasedByAnIntervalsEnd) {
  test::FormatSettingsGuard settings(platform::FormatSettings::usEnglishOutput());
  Lines lines = runLogHeaderLines({}, 3000, 600, 1200);
  lines.push_back(runLogIntervalLine(platform::encodeDateTime(2018, 6, 21, 5, 50, 0), 1500));
  // Interval lines are matched by their date and time text, in whatever order they appear. A time
  // with no line, 5:30, gives no count.
  lines.push_back(runLogIntervalLine(platform::encodeDateTime(2018, 6, 21, 5, 40, 0), 3000));

  EXPECT_EQ(runLogOutputInterval(lines), 600);
  EXPECT_EQ(runLogParticlesReleased(lines, "2018-06-21", "5:40:00 AM"), 3000);
  EXPECT_EQ(runLogParticlesReleased(lines, "2018-06-21", "5:50:00 AM"), 1500);
  EXPECT_EQ(runLogParticlesReleased(lines, "2018-06-21", "5:30:00 AM"), std::nullopt);
  // Without the "Output interval [s]:" header line, the interval is unknown.
  EXPECT_EQ(runLogOutputInterval({"Date;Time;TotalParticles"}), std::nullopt);
}

// A file made from a run's outputs later names what the run traced, as its log recorded it.
TEST(RunLogReadBack, GivesTheEstimatorWithItsSettingsTheModelFileAndTheSeed) {
  const tEstimatorChoice reflecting{tEstimator::Reflecting, 60.0, 0.005};
  Lines lines = runLogHeaderLines({}, 3000, 600, 1200);
  // Inserting before end() − 1 keeps the "Date;Time;TotalParticles" column heading as the last
  // header line.
  lines.insert(lines.end() - 1, *runLogEstimatorLine(reflecting));
  // The largest 64-bit value must survive the round trip through text.
  const Lines provenance = runLogProvenanceLines("/data/canyon/model.ZDX", 18446744073709551615u);
  lines.insert(lines.end() - 1, provenance.begin(), provenance.end());

  const std::optional<tEstimatorChoice> choice = runLogEstimatorChoice(lines);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->estimator, tEstimator::Reflecting);
  EXPECT_EQ(choice->ageLimit, 60.0);
  EXPECT_EQ(choice->subStepFraction, 0.005);
  EXPECT_EQ(runLogModelFile(lines), "/data/canyon/model.ZDX");
  EXPECT_EQ(runLogSeed(lines), 18446744073709551615u);
}

// An older run's log, or one of the specified estimator, names no settings and no seed.
TEST(RunLogReadBack, ALogWithoutTheLinesLeavesThemUnknown) {
  const Lines lines = runLogHeaderLines({}, 3000, 600, 1200);
  // A header without an estimator line reads as the Specified estimator. An empty list, or an
  // estimator name that does not parse, gives no choice.
  EXPECT_EQ(runLogEstimatorChoice(lines)->estimator, tEstimator::Specified);
  EXPECT_EQ(runLogModelFile(lines), std::nullopt);
  EXPECT_EQ(runLogSeed(lines), std::nullopt);
  EXPECT_EQ(runLogSeed({"Random seed: twelve"}), std::nullopt);
  EXPECT_EQ(runLogEstimatorChoice({}), std::nullopt);
  EXPECT_EQ(runLogEstimatorChoice({"Estimator: backwards"}), std::nullopt);
}

}  // namespace
}  // namespace drovelin
