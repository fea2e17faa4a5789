/*
 * Tests strToDateTime, which reads a date and an optional time, taking the field order and
 * separator from the settings' short date format. For anything it cannot read, it throws
 * invalid_argument quoting the text. Each case table feeds a parameterised suite whose test names
 * come from the cases' name fields.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/StrToDateTime.h"

namespace drovelin {
namespace {

// Builds default settings that differ only in the short date format and the date separator.
platform::FormatSettings headerSettings(const char* aDateFormat, char aDateSeparator) {
  platform::FormatSettings settings;
  settings.shortDateFormat = aDateFormat;
  settings.dateSeparator = aDateSeparator;
  return settings;
}

const platform::FormatSettings kDayFirst = headerSettings("dd.mm.yyyy", '.');
const platform::FormatSettings kYearFirst = headerSettings("yyyy-mm-dd", '-');

struct ReadCase {
  const char* name;
  const char* text;
  platform::FormatSettings settings;
  platform::TDateTime expected;
};

// encodeDateTime takes year, month and day, then hour, minute and second, with parts left out
// being zero. A two-digit year falls in the century window, so 18 reads as 2018. On the
// twelve-hour clock 12 AM is hour 0 and 12 PM stays 12.
const ReadCase kReadCases[] = {
    {"DayFirst", "21.06.2018 06:00:00", kDayFirst, platform::encodeDateTime(2018, 6, 21, 6)},
    {"YearFirst", "2018-06-21 14:30:05", kYearFirst,
     platform::encodeDateTime(2018, 6, 21, 14, 30, 5)},
    {"WithoutTimeIsMidnight", "23.06.2015", kDayFirst, platform::encodeDateTime(2015, 6, 23)},
    {"WithoutSeconds", "23.06.2015 6:05", kDayFirst, platform::encodeDateTime(2015, 6, 23, 6, 5)},
    {"SingleDigitsAndBlanksAround", "  1.6.2018 6:00:00 ", kDayFirst,
     platform::encodeDateTime(2018, 6, 1, 6)},
    {"TwoDigitYearInTheCenturyWindow", "21.06.18 06:00:00", kDayFirst,
     platform::encodeDateTime(2018, 6, 21, 6)},
    {"AfternoonOnTheTwelveHourClock", "2018-06-21 1:40:00 PM", kYearFirst,
     platform::encodeDateTime(2018, 6, 21, 13, 40)},
    {"TwelveAmIsMidnight", "2018-06-21 12:05:00 AM", kYearFirst,
     platform::encodeDateTime(2018, 6, 21, 0, 5)},
    {"TwelvePmIsNoon", "2018-06-21 12:05:00 PM", kYearFirst,
     platform::encodeDateTime(2018, 6, 21, 12, 5)},
};

class ReadDateTimes : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadDateTimes, InTheOrderOfTheShortDateFormat) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(platform::strToDateTime(c.text, c.settings), c.expected);
}

// The lambda names each instance after its case, so a failure shows which text it was.
INSTANTIATE_TEST_SUITE_P(Texts, ReadDateTimes, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
  const char* name;
  const char* text;
};

// All texts are read with kDayFirst, so the dashes in OtherSeparator do not match its dot. A time
// needs at least hours and minutes, and a day takes no sign. With AM or PM only hours 1 to 12 are
// allowed, which rejects 13 PM and 0 AM.
const RejectCase kRejectCases[] = {
    {"Empty", ""},
    {"Words", "midsummer"},
    {"OtherSeparator", "21-06-2018 06:00:00"},
    {"MonthThirteen", "21.13.2018 06:00:00"},
    {"NoSuchDay", "31.06.2018"},
    {"HourTwentyFive", "21.06.2018 25:00:00"},
    {"TwoFieldsOfDate", "21.06 06:00:00"},
    {"HourOnly", "21.06.2018 06"},
    {"TrailingText", "21.06.2018 06:00:00 UTC"},
    {"SignedDay", "+1.06.2018"},
    {"ThirteenPm", "21.06.2018 13:00:00 PM"},
    {"ZeroAm", "21.06.2018 0:30:00 AM"},
};

class RejectDateTimes : public testing::TestWithParam<RejectCase> {};

TEST_P(RejectDateTimes, WithAMessageQuotingTheText) {
  const RejectCase& c = GetParam();
  try {
    platform::strToDateTime(c.text, kDayFirst);
    FAIL() << "read";
  } catch (const std::invalid_argument& error) {
    // The message wraps the text in single quotes, so the empty case expects two quotes with
    // nothing between them.
    EXPECT_EQ(std::string(error.what()),
              "'" + std::string(c.text) + "' is not a valid date and time");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, RejectDateTimes, testing::ValuesIn(kRejectCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drovelin
