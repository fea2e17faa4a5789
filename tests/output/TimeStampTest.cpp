/*
 * Checks that timeStamp and fileNameStamp render a TDateTime by the process-wide format settings
 * in force, since neither takes settings as an argument. Each case puts its settings in force
 * through a guard, then compares both renderings. The file-name form turns every separator a name
 * cannot hold into a full stop. At midnight both forms drop the time. withValidFileNameChars is
 * checked on its own for the characters it must replace and those it must keep.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/TimeStamp.h"
#include "platform/DateTime.h"
#include "support/ScratchDir.h"
#include "support/TestFormatSettings.h"
#include "transport/TransportFixture.h"

namespace drovelin {
namespace {

struct StampCase {
  const char* name;
  platform::FormatSettings settings;
  platform::TDateTime time;
  const char* stamp;
  const char* fileNameStamp;
};

// Day-first settings with a backslash as date separator. The plain stamp keeps the backslashes,
// but the file-name form must turn each into a full stop.
platform::FormatSettings backslashDates() {
  platform::FormatSettings settings = test::dayFirstSettings();
  settings.dateSeparator = '\\';
  return settings;
}

const platform::TDateTime kMorning = platform::encodeDateTime(2018, 6, 21, 6, 0, 0);
const platform::TDateTime kMidnight = platform::encodeDateTime(2018, 6, 21);

const StampCase kStampCases[] = {
    {"IsoDates", platform::FormatSettings{}, kMorning, "2018-06-21 06:00:00",
     "2018-06-21 06.00.00"},
    {"DayFirstDates", test::dayFirstSettings(), kMorning, "21.06.2018 06:00:00",
     "21.06.2018 06.00.00"},
    {"SlashDates", test::slashDates(), kMorning, "6/21/2018 6:00:00 AM", "6.21.2018 6.00.00 AM"},
    {"BackslashDates", backslashDates(), kMorning, "21\\06\\2018 06:00:00", "21.06.2018 06.00.00"},
    {"OutputConventions", platform::FormatSettings::usEnglishOutput(),
     platform::encodeDateTime(2015, 6, 23, 14, 0, 0), "2015-06-23 2:00:00 PM",
     "2015-06-23 2.00.00 PM"},
    {"MidnightHasNoTime", test::dayFirstSettings(), kMidnight, "21.06.2018", "21.06.2018"},
};

class TimeStampCases : public testing::TestWithParam<StampCase> {};

TEST_P(TimeStampCases, FollowsTheProcessSettingsAndGivesAValidFileName) {
  const StampCase& c = GetParam();
  // Both calls below read the process settings, so the case's settings must be in force before
  // either runs.
  test::FormatSettingsGuard settings(c.settings);
  EXPECT_EQ(timeStamp(c.time), c.stamp);
  EXPECT_EQ(fileNameStamp(c.time), c.fileNameStamp);
}

// The name lambda gives each instance its case name, so a failure reports e.g.
// Settings/TimeStampCases.SlashDates.
INSTANTIATE_TEST_SUITE_P(Settings, TimeStampCases, testing::ValuesIn(kStampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileNameChars, EveryCharacterThatCannotStandInANameBecomesAFullStop) {
  EXPECT_EQ(withValidFileNameChars("a<b>c:d\"e/f\\g|h?i*j\tk\x7Fl"), "a.b.c.d.e.f.g.h.i.j.k.l");
  // Spaces, underscores, hyphens and parentheses are valid in a name and pass through unchanged.
  EXPECT_EQ(withValidFileNameChars("Drovelin demo_2018-06-21 (run 1)"),
            "Drovelin demo_2018-06-21 (run 1)");
}

}  // namespace
}  // namespace drovelin
