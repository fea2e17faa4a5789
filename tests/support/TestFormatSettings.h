#pragma once

#include "platform/FormatSettings.h"

namespace drovelin::test {

// The run and the writers change the process-wide format settings; each test starts from known
// ones and leaves them as it found them.
class FormatSettingsGuard {
 public:
  explicit FormatSettingsGuard(const platform::FormatSettings& aSettings)
      : fSaved(platform::currentFormatSettings()) {
    platform::setFormatSettings(aSettings);
  }
  ~FormatSettingsGuard() { platform::setFormatSettings(fSaved); }
  FormatSettingsGuard(const FormatSettingsGuard&) = delete;
  FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

 private:
  platform::FormatSettings fSaved;
};

// A user locale with day-first dates separated by full stops and a decimal comma.
inline platform::FormatSettings dayFirstSettings() {
  platform::FormatSettings settings;
  settings.decimalSeparator = ',';
  settings.thousandSeparator = '.';
  settings.dateSeparator = '.';
  settings.shortDateFormat = "dd/mm/yyyy";
  settings.longDateFormat = "dd/mm/yyyy";
  settings.shortTimeFormat = "hh:nn";
  settings.longTimeFormat = "hh:nn:ss";
  return settings;
}

// A user locale with month-first dates separated by slashes and a 12-hour clock: a date
// separator that cannot stand in a file name.
inline platform::FormatSettings slashDates() {
  platform::FormatSettings settings;
  settings.dateSeparator = '/';
  settings.shortDateFormat = "m/d/yyyy";
  settings.longTimeFormat = "h:nn:ss AMPM";
  return settings;
}

}  // namespace drovelin::test
