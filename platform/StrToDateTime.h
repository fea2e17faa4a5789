#pragma once

#include <string_view>

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace drovelin::platform {

// Reads a date, optionally followed by a blank and a time, as the settings write them: the
// day, month and year in the order of the settings' short date format, separated by their date
// separator; hours, minutes and optional seconds separated by their time separator, followed
// by the settings' AM or PM string on the 12-hour clock (hours 1 to 12). A year of
// one or two digits is placed in the century window of 50 years around the current year.
// Throws std::invalid_argument "'<text>' is not a valid date and time" for anything else,
// including dates and times that do not exist.
TDateTime strToDateTime(std::string_view aText, const FormatSettings& aSettings);

}  // namespace drovelin::platform
