/*
 * Checks the FormatSettings record and its helpers: the fixed US-English output conventions, the
 * translation of C-library strftime patterns into the Delphi-style patterns the settings hold,
 * reading the user locale under the neutral C locale, and reading the process-wide settings while
 * another thread replaces them. The locale test changes LC_ALL for the whole process and puts it
 * back right after the read. The thread test restores the settings it found. Both leave later
 * tests in the state they started with.
 */
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace drovelin::platform {
namespace {

TEST(FormatSettings, USEnglishOutputConventions) {
  const FormatSettings us = FormatSettings::usEnglishOutput();
  EXPECT_EQ(us.decimalSeparator, '.');
  EXPECT_EQ(us.thousandSeparator, ',');
  EXPECT_EQ(us.dateSeparator, '-');
  EXPECT_EQ(us.shortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(us.longDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(us.shortTimeFormat, "hh:mm:ss");
  EXPECT_EQ(us.longTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(us.timeAMString, "AM");
  EXPECT_EQ(us.timePMString, "PM");
}

// Each case passes a pattern with the locale's date and time separators. A literal that matches
// the separator passed becomes '/' or ':', and any other literal is quoted, as "%d/%m" with '-'
// gives dd"/"mm and "%Hh%M" quotes the h. Minutes come out as nn. The %Z zone is dropped with its
// blank, the E modifier is dropped, and %% becomes one percent sign.
TEST(FormatSettings, TranslatesCLibraryFormats) {
  const struct {
    const char* strftime;
    char dateSeparator;
    char timeSeparator;
    const char* expected;
  } cases[] = {
      {"%d.%m.%Y", '.', '\0', "dd/mm/yyyy"},
      {"%m/%d/%y", '/', '\0', "mm/dd/yy"},
      {"%Y-%m-%d", '-', '\0', "yyyy/mm/dd"},
      {"%F", '-', '\0', "yyyy/mm/dd"},
      {"%D", '/', '\0', "mm/dd/yy"},
      {"%e %B %Y", '\0', '\0', "d mmmm yyyy"},
      {"%a %d %b", '\0', '\0', "ddd dd mmm"},
      {"%H:%M:%S", '\0', ':', "hh:nn:ss"},
      {"%H.%M.%S", '\0', '.', "hh:nn:ss"},
      {"%T", '\0', ':', "hh:nn:ss"},
      {"%r", '\0', ':', "hh:nn:ss AMPM"},
      {"%I:%M:%S %p", '\0', ':', "hh:nn:ss AMPM"},
      {"%l:%M %p", '\0', ':', "h:nn AMPM"},
      {"%H:%M:%S %Z", '\0', ':', "hh:nn:ss"},
      {"%Hh%M", '\0', '\0', "hh\"h\"nn"},
      {"%d/%m", '-', '\0', "dd\"/\"mm"},
      {"%Ey", '\0', '\0', "yy"},
      {"100%%", '\0', '\0', "100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(delphiFormatFromStrftime(c.strftime, c.dateSeparator, c.timeSeparator), c.expected)
        << c.strftime;
  }
}

TEST(FormatSettings, TheNeutralLocaleGivesTheDefaults) {
  // The value is copied into a string because the pointer from getenv may not stay valid once
  // setenv changes the environment.
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved ? saved : "";
  // LC_ALL overrides every other locale variable, so "C" forces the neutral locale whatever the
  // environment holds.
  setenv("LC_ALL", "C", 1);
  const FormatSettings neutral = FormatSettings::fromUserLocale();
  // The variable is restored, or removed if it was unset before, straight after the read, so
  // nothing below depends on the changed environment.
  if (saved) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  // A default-constructed FormatSettings is what the neutral locale must match for its date and
  // time formats.
  const FormatSettings defaults;
  EXPECT_EQ(neutral.decimalSeparator, '.');
  EXPECT_EQ(neutral.thousandSeparator, ',');
  EXPECT_EQ(neutral.shortDateFormat, defaults.shortDateFormat);
  EXPECT_EQ(neutral.longTimeFormat, defaults.longTimeFormat);
  EXPECT_EQ(neutral.dateSeparator, '-');
  EXPECT_EQ(neutral.longMonthNames[0], "January");
}

TEST(FormatSettings, ProcessSettingsCanBeReadWhileAnotherThreadSwitchesThem) {
  // The settings in force are kept so the last line can put them back for later tests.
  const FormatSettings saved = currentFormatSettings();
  FormatSettings other = FormatSettings::usEnglishOutput();
  other.shortDateFormat = "dd/mm/yyyy";
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i)
      setFormatSettings(i % 2 ? other : FormatSettings::usEnglishOutput());
  });
  // A reader must only ever see one whole value: one the writer stored, or the one from before its
  // first store, since this loop may run before the writer starts. A torn or mixed string fails
  // the assertion.
  for (int i = 0; i < 2000; ++i) {
    const std::string format = currentFormatSettings().shortDateFormat;
    ASSERT_TRUE(format == "yyyy-mm-dd" || format == "dd/mm/yyyy" || format == saved.shortDateFormat)
        << format;
  }
  writer.join();
  // useUSEnglishFormatSettings installs the US-English output settings, seen here by their long
  // time format.
  useUSEnglishFormatSettings();
  EXPECT_EQ(currentFormatSettings().longTimeFormat, "h:mm:ss AMPM");
  setFormatSettings(saved);
}

}  // namespace
}  // namespace drovelin::platform
