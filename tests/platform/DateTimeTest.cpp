/*
 * Tests the date-time layer: TDateTime counts days from 1899-12-30 as a double, with the time of
 * day as the fraction. The tests cover encoding, decoding, rejection of dates and times that do
 * not exist, exact millisecond arithmetic, whole-second differences and the local clock.
 * Formatting follows Delphi format codes under FormatSettings, passed explicitly or taken from the
 * process-wide settings.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace drovelin::platform {
namespace {

// Day 0 is 1899-12-30, and earlier dates are negative. 1900 is not a leap year, so 1900-03-01 is 2
// + 31 + 28 = 61. Six hours are 0.25 of a day.
TEST(DateTime, EncodesDaysSinceTheEndOf1899) {
  const struct {
    DateTimeParts parts;
    TDateTime expected;
  } cases[] = {
      {{1899, 12, 30}, 0.0},
      {{1899, 12, 31}, 1.0},
      {{1900, 1, 1}, 2.0},
      {{1899, 12, 29}, -1.0},
      {{1900, 3, 1}, 61.0},
      {{2000, 2, 29}, 36585.0},
      {{2021, 5, 11, 14, 30, 15}, 44327.0 + (14 * 3600 + 30 * 60 + 15) / 86400.0},
      {{1899, 12, 30, 6}, 0.25},
      {{1899, 12, 30, 12}, 0.5},
  };
  for (const auto& c : cases) {
    const auto& p = c.parts;
    EXPECT_DOUBLE_EQ(encodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second), c.expected)
        << p.year << "-" << p.month << "-" << p.day;
  }
}

// Covers dates before day 0 (1850), leap days and milliseconds up to 999, all of which must decode
// to the parts encoded.
TEST(DateTime, DecodingReturnsTheEncodedParts) {
  const DateTimeParts cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},  {2000, 2, 29, 23, 59, 59, 999}, {2021, 5, 11, 14, 30, 15, 7},
      {1970, 1, 1, 0, 0, 0, 1},    {2100, 12, 31, 12, 0, 0, 500},  {1850, 6, 15, 8, 20, 0, 0},
      {2024, 2, 29, 0, 0, 0, 999},
  };
  for (const auto& p : cases) {
    const DateTimeParts back = decodeDateTime(
        encodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond));
    EXPECT_EQ(back.year, p.year);
    EXPECT_EQ(back.month, p.month);
    EXPECT_EQ(back.day, p.day);
    EXPECT_EQ(back.hour, p.hour);
    EXPECT_EQ(back.minute, p.minute);
    EXPECT_EQ(back.second, p.second);
    EXPECT_EQ(back.millisecond, p.millisecond) << p.year << "-" << p.month << "-" << p.day;
  }
}

TEST(DateTime, RejectsDatesAndTimesThatDoNotExist) {
  // In order: month 13 and 0, 29 February in the non-leap years 2021 and 1900, 31 April, day 0,
  // hour 24, minute 60, year 0, second 60, millisecond 1000 and a negative hour.
  const DateTimeParts cases[] = {
      {2021, 13, 1},
      {2021, 0, 1},
      {2021, 2, 29},
      {1900, 2, 29},
      {2021, 4, 31},
      {2021, 1, 0},
      {2021, 1, 1, 24},
      {2021, 1, 1, 0, 60},
      {0, 1, 1},
      {2021, 1, 1, 0, 0, 60},
      {2021, 1, 1, 0, 0, 0, 1000},
      {2021, 1, 1, -1},
  };
  for (const auto& p : cases) {
    EXPECT_THROW(encodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond),
                 std::invalid_argument)
        << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":" << p.minute;
  }
  // The largest valid value of every part on a leap day is accepted.
  EXPECT_NO_THROW(encodeDateTime(2000, 2, 29, 23, 59, 59, 999));
}

TEST(DateTime, MillisecondsRoundTripWithoutDrift) {
  // Covers negative counts and counts beyond a day, which must come back unchanged.
  for (std::int64_t ms : {0LL, 1LL, -1LL, 86'399'999LL, 3'829'877'415'123LL, -86'400'001LL}) {
    EXPECT_EQ(toMilliseconds(fromMilliseconds(ms)), ms) << ms;
  }
  // A long run of small steps lands exactly where one big step does.
  TDateTime stepped = encodeDateTime(2021, 7, 1, 12);
  // 36,000 steps of 100 ms are exactly one hour, and the result must equal the encoded 13:00 with
  // no floating-point drift.
  for (int i = 0; i < 36'000; ++i) stepped = incMilliSecond(stepped, 100);
  EXPECT_EQ(stepped, encodeDateTime(2021, 7, 1, 13));
  // One millisecond back from New Year crosses into the previous year.
  EXPECT_EQ(incMilliSecond(encodeDateTime(2021, 1, 1), -1),
            encodeDateTime(2020, 12, 31, 23, 59, 59, 999));
}

TEST(DateTime, SecondsBetweenCountsWholeSecondsEitherWay) {
  const TDateTime base = encodeDateTime(2021, 5, 11, 10);
  const struct {
    std::int64_t offsetMs;
    std::int64_t expected;
  } cases[] = {
      {0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {-1999, 1}, {3'600'000, 3600}, {-86'400'000, 86400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(secondsBetween(incMilliSecond(base, c.offsetMs), base), c.expected) << c.offsetMs;
    EXPECT_EQ(secondsBetween(base, incMilliSecond(base, c.offsetMs)), c.expected) << c.offsetMs;
  }
}

TEST(DateTime, NowIsTheLocalWallClock) {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX thread-safe form. Up to 2 seconds are allowed for the clock ticking
  // between the two readings.
  localtime_r(&seconds, &local);
  const TDateTime expected = encodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min, local.tm_sec);
  EXPECT_LE(secondsBetween(now(), expected), 2);
}

FormatSettings testSettings() {
  FormatSettings settings;  // yyyy-mm-dd, hh:mm:ss, '-' and ':'
  // The format code "/" is replaced by this separator, while "-" stays literal, as the cases below
  // show.
  settings.dateSeparator = '.';
  settings.timeSeparator = ':';
  return settings;
}

TEST(FormatDateTime, FollowsTheDelphiFormatCodes) {
  const TDateTime afternoon = encodeDateTime(2021, 5, 9, 14, 5, 7, 42);
  const TDateTime morning = encodeDateTime(2003, 11, 30, 0, 30, 0, 5);
  const struct {
    const char* format;
    TDateTime value;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd", afternoon, "2021-05-09"},
      {"yy/m/d", afternoon, "21.5.9"},
      {"y", morning, "03"},
      {"dd/mm/yyyy", morning, "30.11.2003"},
      {"mmm mmmm", afternoon, "May May"},
      {"mmm mmmm", morning, "Nov November"},
      {"ddd dddd", afternoon, "Sun Sunday"},
      {"hh:nn:ss.zzz", afternoon, "14:05:07.042"},
      {"h:n:s.z", afternoon, "14:5:7.42"},
      {"hh:mm", afternoon, "14:05"},
      {"h:mm:ss AMPM", afternoon, "2:05:07 PM"},
      {"h:mm:ss AMPM", morning, "12:30:00 AM"},
      {"hh:mm am/pm", afternoon, "02:05 pm"},
      {"h:mm AM/PM", morning, "12:30 AM"},
      {"h a/p", afternoon, "2 p"},
      {"h A/P", morning, "12 A"},
      {"hh", afternoon, "14"},
      {"'Day' d \"at\" h", afternoon, "Day 9 at 14"},
      {"ddddd", afternoon, "2021-05-09"},
      {"t", afternoon, "14:05:07"},
      {"c", afternoon, "2021-05-09 14:05:07"},
      {"c", encodeDateTime(2021, 5, 9), "2021-05-09"},
      {"", afternoon, "2021-05-09 14:05:07"},
      {"yyyy mm", afternoon, "2021 05"},
      {"Week #", afternoon, "Week #"},
  };
  const FormatSettings settings = testSettings();
  for (const auto& c : cases) {
    EXPECT_EQ(formatDateTime(c.format, c.value, settings), c.expected) << '"' << c.format << '"';
  }
}

TEST(DateTimeToString, UsesShortDateAndLongTimeAndDropsMidnight) {
  const FormatSettings us = FormatSettings::usEnglishOutput();
  const struct {
    TDateTime value;
    const char* expected;
  } cases[] = {
      {encodeDateTime(2021, 5, 11, 14, 30, 15), "2021-05-11 2:30:15 PM"},
      {encodeDateTime(2021, 5, 11, 14), "2021-05-11 2:00:00 PM"},
      {encodeDateTime(2021, 5, 11, 9, 5, 3), "2021-05-11 9:05:03 AM"},
      {encodeDateTime(2021, 5, 11, 12), "2021-05-11 12:00:00 PM"},
      {encodeDateTime(2021, 5, 11, 0, 0, 1), "2021-05-11 12:00:01 AM"},
      {encodeDateTime(2021, 5, 11), "2021-05-11"},
      {0.0, "1899-12-30"},
  };
  for (const auto& c : cases) EXPECT_EQ(dateTimeToString(c.value, us), c.expected);
}

TEST(DateTimeToString, FollowsTheProcessSettingsInForce) {
  // Process settings are shared by all tests, so they are saved here and put back at the end.
  const FormatSettings saved = currentFormatSettings();
  useUSEnglishFormatSettings();
  EXPECT_EQ(dateTimeToString(encodeDateTime(2021, 5, 11, 14)), "2021-05-11 2:00:00 PM");
  // "tt" is the long time format from the settings now in force.
  EXPECT_EQ(formatDateTime("tt", encodeDateTime(2021, 5, 11, 14)), "2:00:00 PM");
  setFormatSettings(saved);
}

}  // namespace
}  // namespace drovelin::platform
