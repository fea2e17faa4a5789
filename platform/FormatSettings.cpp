/*
 * Builds the process-wide date, time and number settings from the user's locale and keeps one
 * shared copy behind a mutex. fromUserLocale opens a private locale object and applies number and
 * date-time conventions only for categories whose environment names a national locale. The
 * date-time part translates the C library's strftime formats into Delphi-style format text through
 * translateInto, mapping the locale's separators onto "/" and ":". currentFormatSettings hands out
 * copies of the shared settings, and setFormatSettings or useUSEnglishFormatSettings replace them.
 */
#include "platform/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace drovelin::platform {

namespace {

// The 0x80 bound keeps a byte of a multibyte character from being taken for a separator, whatever
// std::ispunct says for high bytes.
bool isAsciiPunctuation(char c) {
  return static_cast<unsigned char>(c) < 0x80 && std::ispunct(static_cast<unsigned char>(c));
}

// The first separator between two fields of a C library format, e.g. '.' in "%d.%m.%Y".
char firstSeparatorIn(std::string_view strftimeFormat, char fallback) {
  for (std::size_t i = 0; i < strftimeFormat.size(); ++i) {
    if (strftimeFormat[i] == '%') {
      // Skips the character after '%', so "%%" yields no separator; e.g. "%d.%m.%Y" gives '.', and
      // "%H%M" gives the fallback.
      ++i;
      continue;
    }
    if (isAsciiPunctuation(strftimeFormat[i])) return strftimeFormat[i];
  }
  return fallback;
}

// Letters and the characters that stand for separators would be read as format codes.
void appendLiteral(std::string& out, char c) {
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == ':') {
    out += '"';
    out += c;
    out += '"';
  } else {
    out += c;
  }
}

// Composite directives that translateInto expands recursively; 'r' is the locale's own twelve-hour
// form, and any other directive gives an empty view.
std::string_view expansionOf(char directive, std::string_view twelveHourFormat) {
  switch (directive) {
    case 'T':
      return "%H:%M:%S";
    case 'R':
      return "%H:%M";
    case 'D':
      return "%m/%d/%y";
    case 'F':
      return "%Y-%m-%d";
    case 'r':
      return twelveHourFormat;
    default:
      return {};
  }
}

std::string_view delphiCodeFor(char directive) {
  switch (directive) {
    case 'd':
      return "dd";
    case 'e':
      return "d";
    case 'm':
      return "mm";
    case 'Y':
      return "yyyy";
    case 'y':
      return "yy";
    case 'b':
    case 'h':
      return "mmm";
    case 'B':
      return "mmmm";
    case 'a':
      return "ddd";
    case 'A':
      return "dddd";
    case 'H':
    case 'I':
      return "hh";
    case 'k':
    case 'l':
      return "h";
    case 'M':
      return "nn";
    case 'S':
      return "ss";
    case 'p':
    case 'P':
      return "AMPM";
    case 'n':
    case 't':
      return " ";
    case '%':
      return "%";
    default:
      return {};  // time zones, week numbers and the like have no Delphi form
  }
}

void translateInto(std::string& out, std::string_view format, char dateSeparator,
                   char timeSeparator, std::string_view twelveHourFormat, int depth) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      // The '\0' test keeps a NUL in the format from matching a separator switched off by passing
      // '\0'; e.g. with date separator '.', "%d.%m.%Y" becomes "dd/mm/yyyy".
      if (c != '\0' && c == dateSeparator) {
        out += '/';
      } else if (c != '\0' && c == timeSeparator) {
        out += ':';
      } else {
        appendLiteral(out, c);
      }
      continue;
    }
    // A '%' at the very end, or "%E" or "%O" with nothing after it, ends the translation without
    // output.
    if (++i >= format.size()) break;
    if (format[i] == 'E' || format[i] == 'O') {  // alternative-numeral modifiers
      if (++i >= format.size()) break;
    }
    const std::string_view expansion = expansionOf(format[i], twelveHourFormat);
    if (!expansion.empty()) {
      // The depth limit stops a twelve-hour format that itself contains "%r" from recursing
      // without end; e.g. "%r" with "%I:%M:%S %p" expands once to "hh:nn:ss AMPM" when ':' is the
      // time separator.
      if (depth < 2)
        translateInto(out, expansion, dateSeparator, timeSeparator, twelveHourFormat, depth + 1);
    } else {
      out += delphiCodeFor(format[i]);
    }
  }
}

// Where setlocale(category, "") would look: LC_ALL, the category's variable, then LANG.
std::string environmentLocaleName(const char* categoryVariable) {
  for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

bool isNeutralLocale(std::string_view name) {
  return name == "C" || name == "POSIX" || name.starts_with("C.");
}

bool isUtf8Codeset(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8" || codeset == "utf-8";
}

// A short time is the long time without its seconds, as the national conventions have it.
std::string withoutSeconds(std::string timeFormat) {
  // ":ss" is tried first so that the separator before the seconds goes with them: "hh:nn:ss"
  // becomes "hh:nn"; only the first match is removed.
  for (std::string_view seconds : {":ss", "ss"}) {
    if (const auto at = timeFormat.find(seconds); at != std::string::npos) {
      timeFormat.erase(at, seconds.size());
      break;
    }
  }
  return timeFormat;
}

void applyNumberConventions(FormatSettings& settings, locale_t locale) {
  const std::string_view radix = nl_langinfo_l(RADIXCHAR, locale);
  if (radix.size() == 1) settings.decimalSeparator = radix[0];
  const std::string_view thousands = nl_langinfo_l(THOUSEP, locale);
  if (thousands.size() == 1) {
    settings.thousandSeparator = thousands[0];
  } else if (!thousands.empty()) {
    settings.thousandSeparator = ' ';  // a non-ASCII blank such as U+202F
  } else if (settings.decimalSeparator == ',') {
    settings.thousandSeparator = '.';
  }
}

template <std::size_t N>
void readNames(std::array<std::string, N>& names, nl_item first, locale_t locale) {
  // Reads N consecutive items starting at first, e.g. ABMON_1 to ABMON_12 for the twelve short
  // month names.
  for (std::size_t i = 0; i < N; ++i) names[i] = nl_langinfo_l(first + static_cast<int>(i), locale);
}

void applyDateTimeConventions(FormatSettings& settings, locale_t locale) {
  const std::string_view dateFormat = nl_langinfo_l(D_FMT, locale);
  const std::string_view timeFormat = nl_langinfo_l(T_FMT, locale);
  std::string_view twelveHourFormat = nl_langinfo_l(T_FMT_AMPM, locale);
  // When the locale gives no T_FMT_AMPM, "%r" stands for the POSIX twelve-hour form.
  if (twelveHourFormat.empty()) twelveHourFormat = "%I:%M:%S %p";

  settings.dateSeparator = firstSeparatorIn(dateFormat, settings.dateSeparator);
  settings.timeSeparator = firstSeparatorIn(timeFormat, settings.timeSeparator);
  // Passing '\0' as the other separator means only the date separator is mapped here and only the
  // time separator below, so a stray ':' in a date format is kept as quoted text.
  settings.shortDateFormat =
      delphiFormatFromStrftime(dateFormat, settings.dateSeparator, '\0', twelveHourFormat);
  settings.longDateFormat = settings.shortDateFormat;
  settings.longTimeFormat =
      delphiFormatFromStrftime(timeFormat, '\0', settings.timeSeparator, twelveHourFormat);
  settings.shortTimeFormat = withoutSeconds(settings.longTimeFormat);

  const std::string_view am = nl_langinfo_l(AM_STR, locale);
  const std::string_view pm = nl_langinfo_l(PM_STR, locale);
  // If either string is empty the English ones stay, so "AMPM" still prints something.
  if (!am.empty() && !pm.empty()) {
    settings.timeAMString = am;
    settings.timePMString = pm;
  }
  // Names in a legacy 8-bit code set would not be valid UTF-8: the English ones stay then.
  if (isUtf8Codeset(nl_langinfo_l(CODESET, locale))) {
    readNames(settings.shortMonthNames, ABMON_1, locale);
    readNames(settings.longMonthNames, MON_1, locale);
    readNames(settings.shortDayNames, ABDAY_1, locale);
    readNames(settings.longDayNames, DAY_1, locale);
  }
}

struct ProcessFormatSettings {
  std::mutex mutex;
  FormatSettings settings = FormatSettings::fromUserLocale();
};

ProcessFormatSettings& processFormatSettings() {
  // C++ initialises a function-local static exactly once even when threads race, so the locale is
  // read when the settings are first asked for.
  static ProcessFormatSettings instance;
  return instance;
}

}  // namespace

std::string delphiFormatFromStrftime(std::string_view strftimeFormat, char dateSeparator,
                                     char timeSeparator, std::string_view twelveHourFormat) {
  std::string out;
  translateInto(out, strftimeFormat, dateSeparator, timeSeparator, twelveHourFormat, 0);
  // A dropped time zone ("%H:%M:%S %Z") would leave a dangling blank.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

FormatSettings FormatSettings::usEnglishOutput() {
  FormatSettings settings;
  settings.decimalSeparator = '.';
  settings.thousandSeparator = ',';
  settings.dateSeparator = '-';
  settings.timeSeparator = ':';
  settings.shortDateFormat = "yyyy-mm-dd";
  settings.longDateFormat = "yyyy-mm-dd";
  settings.shortTimeFormat = "hh:mm:ss";
  settings.longTimeFormat = "h:mm:ss AMPM";
  settings.timeAMString = "AM";
  settings.timePMString = "PM";
  return settings;
}

// The user's locale is read into a private locale object instead of being installed with
// setlocale(): a global LC_NUMERIC with a decimal comma would silently change how strtod and
// printf behave everywhere else in the process.
FormatSettings FormatSettings::fromUserLocale() {
  FormatSettings settings;
  // The empty name takes each category from the environment; if the locale cannot be created, the
  // defaults are returned.
  const locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return settings;
  // Each category is checked on its own, so LC_TIME=de_DE.UTF-8 with LC_NUMERIC=C changes only the
  // date and time forms.
  if (!isNeutralLocale(environmentLocaleName("LC_NUMERIC")))
    applyNumberConventions(settings, locale);
  if (!isNeutralLocale(environmentLocaleName("LC_TIME")))
    applyDateTimeConventions(settings, locale);
  freelocale(locale);
  return settings;
}

FormatSettings currentFormatSettings() {
  auto& process = processFormatSettings();
  std::lock_guard lock(process.mutex);
  // Returns a copy taken under the lock, so a caller formatting text keeps one consistent set even
  // if another thread switches the settings meanwhile.
  return process.settings;
}

void setFormatSettings(const FormatSettings& settings) {
  auto& process = processFormatSettings();
  std::lock_guard lock(process.mutex);
  process.settings = settings;
}

void useUSEnglishFormatSettings() {
  setFormatSettings(FormatSettings::usEnglishOutput());
}

}  // namespace drovelin::platform
