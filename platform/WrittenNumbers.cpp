/*
 * Reads numbers typed as text against a range, and puts ranges into the words its refusals quote.
 * Both readers trim blanks and tabs, settle commas first, then hand the text to parsed, which
 * reads the whole text with from_chars and keeps only a finite value. wholeNumberIn removes commas
 * only when they group digits in threes and also refuses fractions; decimalNumberIn refuses every
 * comma. A refusal has an empty value and a problem; out-of-range problems use the same range
 * texts that callers can show.
 */
#include "platform/WrittenNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <regex>

#include <fmt/format.h>

#include "platform/Numbers.h"

namespace drovelin::platform {

namespace {

std::string trimmed(std::string_view aText) {
  const auto first = aText.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(aText.substr(first, aText.find_last_not_of(" \t") - first + 1));
}

std::string commaProblem(const std::string& aText) {
  return fmt::format(
      "\"{}\" has a comma, which is read differently around the world: write decimals with a "
      "full stop (1.5) and large numbers without separators (1500) or as 1.5e3",
      aText);
}

// The value of a number in plain or exponent form, or nothing when the text is not all one
// finite number.
std::optional<long double> parsed(std::string aText) {
  // from_chars reads no leading plus sign, so "+5" is cut to "5" here; a minus stays for
  // from_chars to read.
  if (!aText.empty() && aText.front() == '+') aText.erase(0, 1);
  long double value = 0;
  const char* end = aText.data() + aText.size();
  const auto [stop, error] = std::from_chars(aText.data(), end, value);
  // stop != end refuses trailing text such as "5x", and isfinite refuses the "inf" and "nan" that
  // from_chars accepts.
  if (aText.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// 1000000000 as "1,000,000,000", so that a range reads at a glance.
std::string grouped(long double aWhole) {
  const std::string digits = plainWholeText(aWhole);
  const std::size_t sign = aWhole < 0 ? 1 : 0;
  std::string text = digits.substr(0, sign);
  // Example: -1234567 gives digits "-1234567" and sign 1. A comma goes before each digit whose
  // count of digits still to come divides by three, so the text is "-1,234,567".
  for (std::size_t n = sign; n < digits.size(); ++n) {
    if (n > sign && (digits.size() - n) % 3 == 0) text += ',';
    text += digits[n];
  }
  return text;
}

template <typename Format>
std::string rangeText(long double aMin, long double aMax, Format aFormat) {
  // Infinite bounds mark an open side. They are handled before aFormat is called, because grouped
  // casts its value to a 64-bit integer.
  if (std::isinf(aMin) && std::isinf(aMax)) return "any finite number";
  if (std::isinf(aMax)) return aFormat(aMin) + " or more";
  if (std::isinf(aMin)) return aFormat(aMax) + " or less";
  return "from " + aFormat(aMin) + " to " + aFormat(aMax);
}

std::string decimalText(long double aValue) {
  return formatGeneral(static_cast<double>(aValue));
}

tWrittenNumber refused(std::string aProblem) {
  return {std::nullopt, std::move(aProblem)};
}

tWrittenNumber outOfRange(const std::string& aText, const std::string& aRange) {
  return refused(fmt::format("{} is out of range: it must be {}", aText, aRange));
}

}  // namespace

tWrittenNumber wholeNumberIn(std::string_view aText, long double aMin, long double aMax) {
  std::string text = trimmed(aText);
  // The pattern compiles once and takes one to three digits followed by groups of three:
  // "3,000,000" becomes "3000000", while "30,00" and "1,5" reach the comma refusal.
  static const std::regex groupedDigits("[+-]?\\d{1,3}(,\\d{3})+");
  if (std::regex_match(text, groupedDigits)) {
    std::erase(text, ',');
  } else if (text.find(',') != std::string::npos) {
    return refused(commaProblem(text));
  }
  const std::optional<long double> value = parsed(text);
  if (!value) return refused(fmt::format("\"{}\" is not a number", text));
  // 3.5e6 is 3500000 and passes. 2.5 is refused with this reason even when it lies inside the
  // range.
  if (*value != std::trunc(*value)) return refused(fmt::format("{} is not a whole number", text));
  if (*value < aMin || *value > aMax) return outOfRange(text, wholeRangeText(aMin, aMax));
  return {value, {}};
}

tWrittenNumber decimalNumberIn(std::string_view aText, double aMin, double aMax) {
  const std::string text = trimmed(aText);
  if (text.find(',') != std::string::npos) return refused(commaProblem(text));
  const std::optional<long double> value = parsed(text);
  if (!value) return refused(fmt::format("\"{}\" is not a number", text));
  const auto number = static_cast<double>(*value);
  // Beyond the double range a long double is still finite, and the double it becomes is not.
  if (!std::isfinite(number) || number < aMin || number > aMax)
    return outOfRange(text, decimalRangeText(aMin, aMax));
  return {number, {}};
}

std::string wholeRangeText(long double aMin, long double aMax) {
  return rangeText(aMin, aMax, grouped);
}

std::string decimalRangeText(double aMin, double aMax) {
  return rangeText(aMin, aMax, decimalText);
}

// The value goes through the signed or the unsigned 64-bit type by its sign, so counts above the
// int64 maximum still print in full.
std::string plainWholeText(long double aWhole) {
  return aWhole < 0 ? std::to_string(static_cast<std::int64_t>(aWhole))
                    : std::to_string(static_cast<std::uint64_t>(aWhole));
}

}  // namespace drovelin::platform
