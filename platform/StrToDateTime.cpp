/*
 * Parses date and time text by splitting it at the first blank into a date of three numeric fields
 * and an optional time of two or three, after taking an AM or PM marker off the time. The
 * settings' short date format fixes which field is day, month and year, short years are widened
 * around the current year, and encodeDateTime builds the value, its invalid_argument replaced by
 * one message naming the input.
 */
#include "platform/StrToDateTime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace drovelin::platform {

namespace {

constexpr int kCenturyWindow = 50;

std::string_view trimmed(std::string_view aText) {
  while (!aText.empty() && aText.front() == ' ') aText.remove_prefix(1);
  while (!aText.empty() && aText.back() == ' ') aText.remove_suffix(1);
  return aText;
}

struct Field {
  int value = 0;
  std::size_t digits = 0;
};

// The fields of aText between the separators; false when a field is not 1 to 4 digits.
bool splitNumbers(std::string_view aText, char aSeparator, std::vector<Field>& aFields) {
  aFields.clear();
  while (true) {
    // find returns npos when no separator is left, and the min turns it into the end of the text.
    const std::size_t end = std::min(aText.find(aSeparator), aText.size());
    const std::string_view text = aText.substr(0, end);
    // Empty fields are refused, so "1//2024" and a trailing separator as in "1/2/" fail.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    Field field{0, text.size()};
    std::from_chars(text.data(), text.data() + text.size(), field.value);
    aFields.push_back(field);
    if (end == aText.size()) return true;
    aText.remove_prefix(end + 1);
  }
}

// Positions of day, month and year in the short date format, by the first letter of each.
std::array<int, 3> dateFieldOrder(std::string_view aShortDateFormat) {
  const auto at = [&](char aLetter) {
    const auto found = std::find_if(aShortDateFormat.begin(), aShortDateFormat.end(), [&](char c) {
      return std::tolower(static_cast<unsigned char>(c)) == aLetter;
    });
    return found - aShortDateFormat.begin();
  };
  // Each letter's position becomes a rank by counting the positions before it: "yyyy-MM-dd" has d
  // at 8, m at 5 and y at 0, giving order {2, 1, 0}, so the day is the third field. A missing
  // letter takes the end position.
  const std::array<std::ptrdiff_t, 3> positions = {at('d'), at('m'), at('y')};
  std::array<int, 3> order{};  // order[0] is the field index of the day, ...
  for (int field = 0; field < 3; ++field) {
    order[field] = static_cast<int>(std::count_if(positions.begin(), positions.end(),
                                                  [&](auto p) { return p < positions[field]; }));
  }
  return order;
}

enum class ClockHalf { None, Am, Pm };

// Takes the settings' AM or PM string off the end of aTime, as the long time form writes it.
ClockHalf takeClockHalf(std::string_view& aTime, const FormatSettings& aSettings) {
  for (const auto& [marker, half] :
       {std::pair{std::string_view(aSettings.timeAMString), ClockHalf::Am},
        std::pair{std::string_view(aSettings.timePMString), ClockHalf::Pm}}) {
    // The text must be longer than the marker, so a time of only "PM" keeps it and then fails as a
    // number; the AM string is tried first.
    if (!marker.empty() && aTime.size() > marker.size() && aTime.ends_with(marker)) {
      aTime = trimmed(aTime.substr(0, aTime.size() - marker.size()));
      return half;
    }
  }
  return ClockHalf::None;
}

// The hour of the 24-hour clock; -1 for an hour the 12-hour clock does not have.
int fullDayHour(int aHour, ClockHalf aHalf) {
  if (aHalf == ClockHalf::None) return aHour;
  if (aHour < 1 || aHour > 12) return -1;
  // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15; hours 0 and 13 to 23 with a marker give -1,
  // which is passed on as the hour.
  return aHour % 12 + (aHalf == ClockHalf::Pm ? 12 : 0);
}

int withCentury(const Field& aYear) {
  // Three- and four-digit years are taken as written, so "099" is year 99.
  if (aYear.digits > 2) return aYear.value;
  const int currentYear = decodeDateTime(now()).year;
  // Two digits are placed in the current century first, then moved by a century when more than 50
  // years away from the current year, so the result lies within 50 years of it.
  int year = aYear.value + currentYear / 100 * 100;
  if (year < currentYear - kCenturyWindow) year += 100;
  if (year > currentYear + kCenturyWindow) year -= 100;
  return year;
}

}  // namespace

TDateTime strToDateTime(std::string_view aText, const FormatSettings& aSettings) {
  const auto invalid = [&]() {
    return std::invalid_argument(fmt::format("'{}' is not a valid date and time", aText));
  };
  const std::string_view text = trimmed(aText);
  const std::size_t blank = std::min(text.find(' '), text.size());
  std::vector<Field> date;
  std::vector<Field> time;
  // The date needs exactly three fields: "1/2" and "1/2/3/4" fail.
  if (!splitNumbers(text.substr(0, blank), aSettings.dateSeparator, date) || date.size() != 3) {
    throw invalid();
  }
  ClockHalf half = ClockHalf::None;
  if (blank < text.size()) {
    std::string_view timeText = trimmed(text.substr(blank));
    half = takeClockHalf(timeText, aSettings);
    if (!splitNumbers(timeText, aSettings.timeSeparator, time) || time.size() < 2 ||
        time.size() > 3) {
      throw invalid();
    }
  }
  // Missing seconds, or a missing time altogether, become zeros: a date alone gives midnight.
  time.resize(3);
  time[0].value = fullDayHour(time[0].value, half);
  const std::array<int, 3> order = dateFieldOrder(aSettings.shortDateFormat);
  try {
    return encodeDateTime(withCentury(date[order[2]]), date[order[1]].value, date[order[0]].value,
                          time[0].value, time[1].value, time[2].value);
  } catch (const std::invalid_argument&) {
    throw invalid();
  }
}

}  // namespace drovelin::platform
