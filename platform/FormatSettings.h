#pragma once

#include <array>
#include <string>
#include <string_view>

namespace drovelin::platform {

// The process-wide date, time and number conventions. They start from the user's locale and
// may be switched to the US English conventions, which the output writers do for the rest of
// the program's life; every text formatted "with the process settings" follows whatever holds
// at that moment.
struct FormatSettings {
  char decimalSeparator = '.';
  char thousandSeparator = ',';
  char dateSeparator = '-';
  char timeSeparator = ':';
  std::string shortDateFormat = "yyyy-mm-dd";
  std::string longDateFormat = "yyyy-mm-dd";
  std::string shortTimeFormat = "hh:mm:ss";
  std::string longTimeFormat = "hh:mm:ss";
  std::string timeAMString = "AM";
  std::string timePMString = "PM";
  // Names for "mmm", "mmmm", "ddd" and "dddd"; the days start with Sunday.
  std::array<std::string, 12> shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> longMonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  std::array<std::string, 7> shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> longDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};

  // US English (locale 1033) with the date forms the output files use.
  static FormatSettings usEnglishOutput();
  // Derived from the C library's locale as the process sees it (LC_TIME, LC_NUMERIC). The
  // "C" and "POSIX" locales, which carry no national conventions, give the defaults above.
  static FormatSettings fromUserLocale();
};

// Translates a C library date or time format ("%d.%m.%Y", "%H:%M:%S", "%r") into the
// equivalent Delphi-style format text ("dd/mm/yyyy", "hh:nn:ss", "hh:nn:ss AMPM"). Occurrences
// of `dateSeparator` become "/" and of `timeSeparator` become ":", so the texts follow the
// separators of the settings; `twelveHourFormat` is what "%r" stands for.
std::string delphiFormatFromStrftime(std::string_view strftimeFormat, char dateSeparator,
                                     char timeSeparator,
                                     std::string_view twelveHourFormat = "%I:%M:%S %p");

// A copy of the settings in force; safe to call from any thread.
FormatSettings currentFormatSettings();
void setFormatSettings(const FormatSettings& settings);
// Switches the process to FormatSettings::usEnglishOutput().
void useUSEnglishFormatSettings();

}  // namespace drovelin::platform
