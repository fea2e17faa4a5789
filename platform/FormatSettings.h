#pragma once

#include <string>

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

  // US English (locale 1033) with the date forms the output files use.
  static FormatSettings usEnglishOutput();
  // Derived from the C library's locale as the process sees it (LC_TIME, LC_NUMERIC).
  static FormatSettings fromUserLocale();
};

// A copy of the settings in force; safe to call from any thread.
FormatSettings currentFormatSettings();
void setFormatSettings(const FormatSettings& settings);
// Switches the process to FormatSettings::usEnglishOutput().
void useUSEnglishFormatSettings();

}  // namespace drovelin::platform
