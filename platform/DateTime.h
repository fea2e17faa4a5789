#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FormatSettings.h"

namespace drovelin::platform {

// A date-time as days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

TDateTime now();
// Throws std::invalid_argument for a date or time that does not exist (month 13, 30 February,
// hour 24, ...), so that a misread date cannot turn into a different, valid-looking one.
TDateTime encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

struct DateTimeParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
DateTimeParts decodeDateTime(TDateTime value);

// Whole milliseconds since the epoch; arithmetic converts to these first so that adding and
// subtracting never accumulates floating-point drift.
std::int64_t toMilliseconds(TDateTime value);
TDateTime fromMilliseconds(std::int64_t milliseconds);
TDateTime incMilliSecond(TDateTime value, std::int64_t milliseconds);
// Whole seconds between the two, never negative.
std::int64_t secondsBetween(TDateTime a, TDateTime b);

// Formats with a Delphi-style format text: y/yy/yyyy, m/mm/mmm/mmmm, d/dd/ddd/dddd, h/hh,
// n/nn, s/ss, z/zzz, AM/PM and A/P (switching to the 12-hour clock), AMPM (the settings'
// strings), "/" and ":" (the settings' separators), quoted literal text, and c/ddddd/t/tt for
// the settings' own short date, short time and long time forms. "m" right after an hour is a
// minute, as in Delphi.
std::string formatDateTime(std::string_view format, TDateTime value,
                           const FormatSettings& settings = currentFormatSettings());

// The short date, a blank and the long time; the time left out at exactly midnight.
std::string dateTimeToString(TDateTime value,
                             const FormatSettings& settings = currentFormatSettings());

}  // namespace drovelin::platform
