/*
 * Treats a TDateTime as a day count from 1899-12-30 whose fraction is the time of day. Every
 * conversion passes through whole milliseconds: toMilliseconds rounds, and fromMilliseconds
 * rebuilds the double from whole days and the remainder. encodeDateTime and decodeDateTime join or
 * split calendar parts using the civil-calendar day algorithms shifted by kUnixEpochDays.
 * formatDateTime runs a one-shot DateTimeFormatter, which reads Delphi-style format letters and
 * takes names, separators and nested formats from FormatSettings.
 */
#include "platform/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include <fmt/format.h>

namespace drovelin::platform {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Days from 1899-12-30 to the civil calendar's reference day, 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 25'569;

// Days since 1970-01-01 of a proleptic Gregorian date (the well-known days_from_civil method).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Counting years from March puts any leap day at the end of the year, so January and February
  // belong to the previous year.
  year -= month <= 2;
  // The 400-year era is found with floor division, so negative years fall into the era below.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // Months are counted from March; (153 * m + 2) / 5 gives the days before month m, for example 0
  // for March and 31 for April.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void civilFromDays(std::int64_t days, DateTimeParts& parts) {
  days += 719468;
  // The same floor division as daysFromCivil, run in reverse to find the era of a day count.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  parts.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  // Turns the March-based month back into 1 to 12; January and February then add one to the year.
  parts.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  parts.year =
      static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (parts.month <= 2));
}

// C++ division truncates toward zero, so the quotient is lowered by one for inexact negative
// results: -1 ms yields day -1, not day 0.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// Sunday is 0, as the settings' day names count.
int dayOfWeek(TDateTime value) {
  const std::int64_t days = floorDivide(toMilliseconds(value), kMillisecondsPerDay);
  // Adding 6 maps day 0 to Saturday, and the second modulo keeps negative days in 0..6: day -1
  // gives 5, Friday.
  return static_cast<int>(((days + 6) % 7 + 7) % 7);  // 1899-12-30 was a Saturday
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

void requireValidDateTime(int year, int month, int day, int hour, int minute, int second,
                          int millisecond) {
  // daysInMonth runs only after the month is known to be in 1..12, because && stops at the first
  // false test.
  const bool dateValid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                         day <= daysInMonth(year, month);
  const bool timeValid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
                         second < 60 && millisecond >= 0 && millisecond < 1000;
  if (!dateValid || !timeValid) {
    throw std::invalid_argument(
        fmt::format("Invalid date-time {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", year, month, day,
                    hour, minute, second, millisecond));
  }
}

}  // namespace

TDateTime now() {
  const auto clock = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
  // The remainder is negative for clocks before 1970, so adding 1000 and taking % 1000 again
  // brings it into 0..999.
  const auto millisecond =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()) % 1000;
  std::tm local{};
  // Converts to local time, not UTC.
  localtime_r(&seconds, &local);
  return encodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec,
                        static_cast<int>((millisecond.count() + 1000) % 1000));
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
  requireValidDateTime(year, month, day, hour, minute, second, millisecond);
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kUnixEpochDays;
  // For 13:05:00.250 this gives ((13 * 60 + 5) * 60 + 0) * 1000 + 250 = 47,100,250.
  const std::int64_t timeOfDay =
      ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
  return fromMilliseconds(days * kMillisecondsPerDay + timeOfDay);
}

DateTimeParts decodeDateTime(TDateTime value) {
  const std::int64_t milliseconds = toMilliseconds(value);
  const std::int64_t days = floorDivide(milliseconds, kMillisecondsPerDay);
  // Floor division keeps this in 0..86,399,999, even for values before day 0.
  std::int64_t timeOfDay = milliseconds - days * kMillisecondsPerDay;
  DateTimeParts parts;
  civilFromDays(days - kUnixEpochDays, parts);
  parts.millisecond = static_cast<int>(timeOfDay % 1000);
  timeOfDay /= 1000;
  parts.second = static_cast<int>(timeOfDay % 60);
  timeOfDay /= 60;
  parts.minute = static_cast<int>(timeOfDay % 60);
  parts.hour = static_cast<int>(timeOfDay / 60);
  return parts;
}

std::int64_t toMilliseconds(TDateTime value) {
  // Rounding to the nearest millisecond stops the double's binary fraction from losing one: 0.5
  // gives 43,200,000.
  return std::llround(value * static_cast<double>(kMillisecondsPerDay));
}

TDateTime fromMilliseconds(std::int64_t milliseconds) {
  // Whole days and the remainder separately keep the sum exact to the millisecond.
  const std::int64_t days = floorDivide(milliseconds, kMillisecondsPerDay);
  const std::int64_t rest = milliseconds - days * kMillisecondsPerDay;
  return static_cast<double>(days) +
         static_cast<double>(rest) / static_cast<double>(kMillisecondsPerDay);
}

TDateTime incMilliSecond(TDateTime value, std::int64_t milliseconds) {
  // Adding in whole milliseconds keeps repeated steps from gathering double rounding errors.
  return fromMilliseconds(toMilliseconds(value) + milliseconds);
}

std::int64_t secondsBetween(TDateTime a, TDateTime b) {
  const std::int64_t difference = toMilliseconds(a) - toMilliseconds(b);
  // The absolute difference is truncated to whole seconds: 1,999 ms gives 1.
  return (difference < 0 ? -difference : difference) / 1000;
}

namespace {

// Delphi's format interpreter: letters are read case-insensitively in runs of the same
// character; everything else is copied.
class DateTimeFormatter {
 public:
  // The parts are decoded once and shared by every token.
  DateTimeFormatter(TDateTime value, const FormatSettings& settings)
      : value_(value), parts_(decodeDateTime(value)), settings_(settings) {}

  std::string format(std::string_view format) {
    append(format.empty() ? std::string_view("c") : format, 0);
    return out_;
  }

 private:
  // Limits how deeply setting formats that themselves contain c, t or ddddd are expanded; deeper
  // levels print nothing.
  static constexpr int kMaxNesting = 2;

  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

  static bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      // Only the text side is upper-cased, so every prefix passed in is written in capitals.
      if (upper(text[i]) != prefix[i]) return false;
    }
    return true;
  }

  // An hour is on the 12-hour clock when an AM/PM marker follows before the next hour.
  static bool twelveHourClockAhead(std::string_view rest) {
    char quote = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (upper(c) == 'A') {
        const std::string_view from = rest.substr(i);
        return startsWithIgnoringCase(from, "AM/PM") || startsWithIgnoringCase(from, "A/P") ||
               startsWithIgnoringCase(from, "AMPM");
      } else if (upper(c) == 'H') {
        return false;
      }
    }
    return false;
  }

  void appendNumber(int number, int digits) {
    const std::string text = std::to_string(number);
    // Pads with zeros up to digits and never cuts: 5 with two digits gives "05".
    if (static_cast<int>(text.size()) < digits) out_.append(digits - text.size(), '0');
    out_ += text;
  }

  int hourOnClock() const {
    if (!twelveHourClock_) return parts_.hour;
    // On the 12-hour clock hour 0 reads 12 and hour 13 reads 1.
    if (parts_.hour == 0) return 12;
    return parts_.hour > 12 ? parts_.hour - 12 : parts_.hour;
  }

  bool isMidnight() const {
    return parts_.hour == 0 && parts_.minute == 0 && parts_.second == 0 && parts_.millisecond == 0;
  }

  // Returns how many characters of `rest` (starting with 'A' or 'a') were used.
  std::size_t appendAmPm(std::string_view rest) {
    const bool afternoon = parts_.hour >= 12;
    if (startsWithIgnoringCase(rest, "AM/PM")) {
      // Copies the marker as written in the format, so "am/pm" prints "am" or "pm" in that case.
      out_ += rest.substr(afternoon ? 3 : 0, 2);
      return 5;
    }
    if (startsWithIgnoringCase(rest, "A/P")) {
      out_ += rest[afternoon ? 2 : 0];
      return 3;
    }
    if (startsWithIgnoringCase(rest, "AMPM")) {
      out_ += afternoon ? settings_.timePMString : settings_.timeAMString;
      return 4;
    }
    // An A that starts no marker is copied as it stands.
    out_ += rest[0];
    return 1;
  }

  void appendDayToken(int count, int depth) {
    switch (count) {
      case 1:
      case 2:
        appendNumber(parts_.day, count);
        break;
      case 3:
        // dayOfWeek counts from Sunday as 0, which matches the order of the name arrays.
        out_ += settings_.shortDayNames[dayOfWeek(value_)];
        break;
      case 4:
        out_ += settings_.longDayNames[dayOfWeek(value_)];
        break;
      // ddddd expands the short date format, and dddddd or longer the long one, one nesting level
      // deeper.
      case 5:
        append(settings_.shortDateFormat, depth + 1);
        break;
      default:
        append(settings_.longDateFormat, depth + 1);
        break;
    }
  }

  void appendMonthToken(int count) {
    switch (count) {
      case 1:
      case 2:
        appendNumber(parts_.month, count);
        break;
      case 3:
        out_ += settings_.shortMonthNames[parts_.month - 1];
        break;
      // mmmm or any longer run gives the full month name.
      default:
        out_ += settings_.longMonthNames[parts_.month - 1];
        break;
    }
  }

  void append(std::string_view format, int depth) {
    if (depth > kMaxNesting) return;
    std::size_t i = 0;
    while (i < format.size()) {
      const char starter = format[i];
      char token = upper(starter);
      if (token == 'A') {
        lastToken_ = token;
        i += appendAmPm(format.substr(i));
        continue;
      }
      std::size_t count = 1;
      while (i + count < format.size() && format[i + count] == starter) ++count;
      if (token >= 'A' && token <= 'Z') {
        // An m right after an h token means minutes, as in "hh:mm". Only letters update
        // lastToken_, so a ':' between them keeps the link, and the value also carries across
        // nested formats.
        if (token == 'M' && lastToken_ == 'H') token = 'N';
        lastToken_ = token;
      }
      const int n = static_cast<int>(count);
      switch (token) {
        case 'Y':
          // y or yy prints the last two digits of the year; three or more letters print four
          // digits.
          if (n <= 2) {
            appendNumber(parts_.year % 100, 2);
          } else {
            appendNumber(parts_.year, 4);
          }
          break;
        case 'M':
          appendMonthToken(n);
          break;
        case 'D':
          appendDayToken(n, depth);
          break;
        case 'H':
          // The 12-hour choice is made afresh for each hour token by looking ahead in the rest of
          // the format.
          twelveHourClock_ = twelveHourClockAhead(format.substr(i + count));
          appendNumber(hourOnClock(), std::min(n, 2));
          break;
        case 'N':
          appendNumber(parts_.minute, std::min(n, 2));
          break;
        case 'S':
          appendNumber(parts_.second, std::min(n, 2));
          break;
        case 'Z':
          appendNumber(parts_.millisecond, std::min(n, 3));
          break;
        case 'T':
          // t uses the short time format, and tt or longer the long one.
          append(n == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat, depth + 1);
          break;
        case 'C':
          append(settings_.shortDateFormat, depth + 1);
          // c prints the short date, then a space and the long time unless the time is exactly
          // midnight.
          if (!isMidnight()) {
            out_ += ' ';
            append(settings_.longTimeFormat, depth + 1);
          }
          break;
        case '/':
          // A separator of '\0' in the settings prints nothing.
          if (settings_.dateSeparator != '\0') out_.append(count, settings_.dateSeparator);
          break;
        case ':':
          if (settings_.timeSeparator != '\0') out_.append(count, settings_.timeSeparator);
          break;
        case '\'':
        case '"': {
          // A quoted literal is copied without its quotes; an unclosed quote runs to the end of
          // the format.
          const std::size_t close = format.find(starter, i + 1);
          const std::size_t end = close == std::string_view::npos ? format.size() : close;
          out_ += format.substr(i + 1, end - i - 1);
          i = end == format.size() ? end : end + 1;
          continue;
        }
        default:
          // Any other character run is copied unchanged, including letters that are not tokens.
          out_.append(format.substr(i, count));
          break;
      }
      i += count;
    }
  }

  TDateTime value_;
  DateTimeParts parts_;
  const FormatSettings& settings_;
  std::string out_;
  char lastToken_ = 0;
  bool twelveHourClock_ = false;
};

}  // namespace

std::string formatDateTime(std::string_view format, TDateTime value,
                           const FormatSettings& settings) {
  return DateTimeFormatter(value, settings).format(format);
}

std::string dateTimeToString(TDateTime value, const FormatSettings& settings) {
  return formatDateTime("c", value, settings);
}

}  // namespace drovelin::platform
