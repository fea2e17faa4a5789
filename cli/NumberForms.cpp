#include "cli/NumberForms.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>

#include <fmt/format.h>

#include "platform/Numbers.h"

namespace drovelin::cli {

namespace {

std::string trimmed(const std::string& aText) {
  const auto first = aText.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return aText.substr(first, aText.find_last_not_of(" \t") - first + 1);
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
  if (!aText.empty() && aText.front() == '+') aText.erase(0, 1);
  long double value = 0;
  const char* end = aText.data() + aText.size();
  const auto [stop, error] = std::from_chars(aText.data(), end, value);
  if (aText.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A whole number of the options' ranges, in plain digits.
std::string wholeText(long double aWhole) {
  return aWhole < 0 ? std::to_string(static_cast<std::int64_t>(aWhole))
                    : std::to_string(static_cast<std::uint64_t>(aWhole));
}

// 1000000000 as "1,000,000,000", so that a range reads at a glance.
std::string grouped(long double aWhole) {
  std::string text = wholeText(aWhole);
  const std::ptrdiff_t sign = aWhole < 0 ? 1 : 0;
  for (auto at = static_cast<std::ptrdiff_t>(text.size()) - 3; at > sign; at -= 3) {
    text.insert(static_cast<std::size_t>(at), ",");
  }
  return text;
}

template <typename Format>
std::string rangeText(long double aMin, long double aMax, Format aFormat) {
  if (std::isinf(aMin) && std::isinf(aMax)) return "any finite number";
  if (std::isinf(aMax)) return aFormat(aMin) + " or more";
  if (std::isinf(aMin)) return aFormat(aMax) + " or less";
  return "from " + aFormat(aMin) + " to " + aFormat(aMax);
}

std::string decimalText(long double aValue) {
  return platform::formatGeneral(static_cast<double>(aValue));
}

std::string outOfRange(const std::string& aText, const std::string& aRange) {
  return fmt::format("{} is out of range: it must be {}", aText, aRange);
}

// The range joins the option's help, unless every number will do.
CLI::Option* withRange(CLI::Option* aOption, const CLI::Validator& aValidator,
                       const std::string& aRange, bool aBounded) {
  aOption->transform(aValidator);
  if (aBounded) aOption->description(aOption->get_description() + " (" + aRange + ")");
  return aOption;
}

}  // namespace

CLI::Option* wholeNumber(CLI::Option* aOption, long double aMin, long double aMax) {
  const std::string range = rangeText(aMin, aMax, grouped);
  const CLI::Validator validator(
      [aMin, aMax, range](std::string& aInput) -> std::string {
        std::string text = trimmed(aInput);
        static const std::regex groupedDigits("[+-]?\\d{1,3}(,\\d{3})+");
        if (std::regex_match(text, groupedDigits)) {
          std::erase(text, ',');
        } else if (text.find(',') != std::string::npos) {
          return commaProblem(text);
        }
        const std::optional<long double> value = parsed(text);
        if (!value) return fmt::format("\"{}\" is not a number", text);
        if (*value != std::trunc(*value)) return fmt::format("{} is not a whole number", text);
        if (*value < aMin || *value > aMax) return outOfRange(text, range);
        aInput = wholeText(*value);
        return {};
      },
      "");
  return withRange(aOption, validator, range, true);
}

CLI::Option* decimalNumber(CLI::Option* aOption, double aMin, double aMax) {
  const std::string range = rangeText(aMin, aMax, decimalText);
  const CLI::Validator validator(
      [aMin, aMax, range](std::string& aInput) -> std::string {
        const std::string text = trimmed(aInput);
        if (text.find(',') != std::string::npos) return commaProblem(text);
        const std::optional<long double> value = parsed(text);
        if (!value) return fmt::format("\"{}\" is not a number", text);
        const auto number = static_cast<double>(*value);
        if (number < aMin || number > aMax) return outOfRange(text, range);
        aInput = fmt::format("{}", number);
        return {};
      },
      "");
  return withRange(aOption, validator, range, !std::isinf(aMin) || !std::isinf(aMax));
}

}  // namespace drovelin::cli
