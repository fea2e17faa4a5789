/*
 * Lenient, locale-independent parsing and fixed formatting of numbers, all built on
 * std::from_chars and std::to_chars. Parsing skips blanks, measures the longest valid prefix
 * (numberPrefixLength for decimals, leadingInteger for integers) and converts only that prefix, so
 * trailing text never raises an error. The general and 17-decimal forms both start from
 * roundedDigits, which asks to_chars for a scientific rendering and splits it into a digit string
 * and a decimal exponent that the callers then lay out themselves.
 */
#include "platform/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace drovelin::platform {

namespace {

// Only space and tab count as blanks; line breaks and other whitespace end the scan.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
  if (isDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  return text.substr(at);
}

// The extent of the longest number at the start of `text` (sign, digits, fraction, exponent);
// zero when it holds no mantissa digit.
std::size_t numberPrefixLength(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < text.size() && isDecimalDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && isDecimalDigit(text[at])) ++at, ++digits;
  }
  // A sign or point without digits is no number: "-", "." and "+." give 0, while ".5" and "5."
  // count, since digits on both sides of the point are summed.
  if (digits == 0) return 0;
  // The exponent is taken only when at least one digit follows the e and its sign; otherwise the
  // prefix ends before the e, so "1.5e" measures 3 and "2E+" measures 1.
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponentAt = at + 1;
    if (exponentAt < text.size() && (text[exponentAt] == '+' || text[exponentAt] == '-'))
      ++exponentAt;
    if (exponentAt < text.size() && isDecimalDigit(text[exponentAt])) {
      at = exponentAt;
      while (at < text.size() && isDecimalDigit(text[at])) ++at;
    }
  }
  return at;
}

double convertNumberPrefix(std::string_view prefix) {
  // std::from_chars refuses a leading '+', so the sign is removed here and put back on the result.
  const bool negative = prefix.front() == '-';
  if (prefix.front() == '+' || negative) prefix.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), value);
  // On result_out_of_range from_chars leaves value untouched, so it is set here: "1e400" gives
  // infinity and "1e-400" gives 0, each then signed.
  if (error == std::errc::result_out_of_range) {
    // Only the exponent can push a value out of range; its sign tells which way.
    const auto exponentAt = prefix.find_first_of("eE");
    const bool tiny = exponentAt != std::string_view::npos && exponentAt + 1 < prefix.size() &&
                      prefix[exponentAt + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

// Decimal digits and exponent of `value` rounded to `significantDigits`.
struct DecimalDigits {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

// Example: 1234.5 with 15 digits is rendered "1.23450000000000e+03", giving digits
// "123450000000000" (count 15) and exponent 3; the 24-byte digit array holds the 17 digits used at
// most.
DecimalDigits roundedDigits(double magnitude, int significantDigits) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, significantDigits - 1);
  DecimalDigits decimal;
  const char* p = buffer;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p != '.') decimal.digits[decimal.count++] = *p;
  }
  // from_chars for integers accepts '-' but not '+', so a plus after the e is stepped over.
  std::from_chars(p + 1 + (p[1] == '+'), result.ptr, decimal.exponent);
  return decimal;
}

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// The integer at the start of the text, by the lenient rule, its magnitude saturating at
// aSaturation instead of wrapping.
std::int64_t leadingInteger(std::string_view text, std::int64_t aSaturation) {
  text = withoutLeadingBlanks(text);
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  int base = 10;
  // Hex is chosen by "$", "x" or "X" right after the sign, or by "0x" or "0X": "-$1F" gives -31,
  // and "0x" followed by no hex digit gives 0.
  if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
    base = 16;
    ++at;
  } else if (at + 1 < text.size() && text[at] == '0' &&
             (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit =
        base == 16 ? hexDigitValue(text[at]) : (isDecimalDigit(text[at]) ? text[at] - '0' : -1);
    if (digit < 0) break;
    // Before multiplying, the magnitude is compared with the largest value that still leaves room
    // for this digit; once it reaches aSaturation it stays there for every further digit, so
    // "99999999999999999999" ends at aSaturation.
    magnitude = magnitude > (aSaturation - digit) / base ? aSaturation : magnitude * base + digit;
  }
  // The sign is applied to the saturated magnitude, so a negative overflow gives -aSaturation.
  return negative ? -magnitude : magnitude;
}

}  // namespace

// The throwing path of the inline roundHalfEven in Numbers.h.
void throwOutsideInt64Range() {
  throw std::out_of_range("roundHalfEven: value outside the 64-bit integer range");
}

// The magnitude saturates at 2^32, already past both 32-bit limits, and the clamp maps it onto
// them: "5000000000" gives 2147483647 and "-5000000000" gives -2147483648.
std::int32_t parseIntLenient(std::string_view text) {
  // Values beyond the 32-bit range are not supported; they saturate instead of wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      leadingInteger(text, std::int64_t{1} << 32), std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::max()));
}

std::int64_t parseInt64Lenient(std::string_view text) {
  return leadingInteger(text, std::numeric_limits<std::int64_t>::max());
}

double parseNumberLenient(std::string_view text) {
  text = withoutLeadingBlanks(text);
  const std::size_t length = numberPrefixLength(text);
  return length == 0 ? 0.0 : convertNumberPrefix(text.substr(0, length));
}

bool isCompleteNumber(std::string_view text) {
  text = withoutLeadingBlanks(text);
  const std::size_t length = numberPrefixLength(text);
  // Text after the number must be blanks only: " 2.5 " passes, "2.5x" and "1,5" do not.
  if (length == 0) return false;
  const std::string_view rest = text.substr(length);
  return std::all_of(rest.begin(), rest.end(), isBlank);
}

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  decimals = std::max(decimals, 0);
  // Ordinary values fit the stack buffer; only huge magnitudes or decimals need the heap.
  char buffer[64];
  std::string text;
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec == std::errc()) {
    text.assign(buffer, result.ptr);
  } else {
    // The string has room for the largest double's max_exponent10 + 1 integer digits, the
    // decimals, a sign and a point.
    text.resize(std::numeric_limits<double>::max_exponent10 + decimals + 3);
    result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                           decimals);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  }
  // A negative value that rounds to zero reads as zero, not as "-0.00000".
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string formatFixedWidth(double value, int decimals, int width) {
  std::string text = formatFixed(value, decimals);
  // Longer text is left as it is, never cut to width; 2.5 with 2 decimals in width 6 becomes "
  // 2.50".
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string formatGeneral(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == 0.0) return "0";
  DecimalDigits decimal = roundedDigits(std::fabs(value), 15);
  while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
  const std::string_view digits(decimal.digits, decimal.count);

  std::string text = value < 0 ? "-" : "";
  const int exponent = decimal.exponent;
  // Examples: 1.5e-5 (exponent -5) gives "1.5E-5"; 0.00015 (exponent -4) gives "0.00015", with
  // -exponent - 1 = 3 zeros after the point; 1200 gives "12" padded with two zeros; 1e15 gives
  // "1E15".
  if (exponent < -4 || exponent >= 15) {
    text += digits[0];
    if (digits.size() > 1) {
      text += decimalSeparator;
      text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(exponent);
  } else if (exponent < 0) {
    text += '0';
    text += decimalSeparator;
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  } else {
    const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    text += digits.substr(0, integerDigits);
    if (digits.size() < integerDigits) text.append(integerDigits - digits.size(), '0');
    if (digits.size() > integerDigits) {
      text += decimalSeparator;
      text += digits.substr(integerDigits);
    }
  }
  return text;
}

std::string formatDecimals17(double value, char decimalSeparator) {
  constexpr int kDecimals = 17;
  if (!std::isfinite(value) || std::fabs(value) >= 1e17)
    return formatGeneral(value, decimalSeparator);

  std::string integerPart = "0";
  std::string fraction;
  if (value != 0.0) {
    const DecimalDigits decimal = roundedDigits(std::fabs(value), 17);
    const std::string_view digits(decimal.digits, decimal.count);
    // Example: 1.5 rounds to digits "15000000000000000" with exponent 0, so the integer part is
    // "1" and the fraction its 16 other digits, padded to 17; 0.001 (exponent -3) gets two zeros
    // before its 17 digits, and the 19-digit fraction is cut to 17.
    if (decimal.exponent >= 0) {
      const std::size_t integerDigits = static_cast<std::size_t>(decimal.exponent) + 1;
      integerPart = digits.substr(0, integerDigits);
      fraction = digits.substr(integerDigits);
    } else {
      fraction.assign(static_cast<std::size_t>(-decimal.exponent - 1), '0');
      fraction += digits;
    }
  }
  fraction.resize(kDecimals, '0');  // cut after the last place, or pad with zeros

  // The minus shows only when a nonzero digit survives the cut: -1e-20 prints
  // "0.00000000000000000" without sign.
  const bool showsSign =
      value < 0 && (integerPart != "0" || fraction.find_first_not_of('0') != std::string::npos);
  std::string text = showsSign ? "-" : "";
  text += integerPart;
  text += decimalSeparator;
  text += fraction;
  return text;
}

}  // namespace drovelin::platform
