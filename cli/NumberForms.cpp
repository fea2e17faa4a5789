/*
 * Attaches CLI11 transforms that read a typed number through the platform readers and check it
 * against the range. A number that fails is refused with the reader's reason; one that passes is
 * rewritten to a plain form before CLI11 converts it to the option's type.
 */
#include "cli/NumberForms.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/WrittenNumbers.h"

namespace drovelin::cli {

namespace {

// The option takes the number in a plain form; its range joins the help, unless every number
// will do.
template <typename Read, typename Plain>
CLI::Option* withRange(CLI::Option* aOption, Read aRead, Plain aPlain, const std::string& aRange,
                       bool aBounded) {
  const CLI::Validator validator(
      [aRead, aPlain](std::string& aInput) -> std::string {
        const platform::tWrittenNumber number = aRead(aInput);
        // A CLI11 validator fails by returning non-empty text, so the reader's problem becomes the
        // error message.
        if (!number.value) return number.problem;
        // The input is rewritten in place, so the option's own conversion sees plain text rather
        // than the typed form, such as a comma-grouped or exponent one.
        aInput = aPlain(*number.value);
        return {};
      },
      "");
  aOption->transform(validator);
  if (aBounded) aOption->description(aOption->get_description() + " (" + aRange + ")");
  return aOption;
}

}  // namespace

CLI::Option* wholeNumber(CLI::Option* aOption, long double aMin, long double aMax) {
  // A whole-number option always has two bounds, so its range always joins the help.
  return withRange(
      aOption,
      [aMin, aMax](const std::string& aText) { return platform::wholeNumberIn(aText, aMin, aMax); },
      platform::plainWholeText, platform::wholeRangeText(aMin, aMax), true);
}

CLI::Option* decimalNumber(CLI::Option* aOption, double aMin, double aMax) {
  // The range joins the help only when at least one bound is finite; with the defaults, both
  // infinite, the help stays as written.
  return withRange(
      aOption,
      [aMin, aMax](const std::string& aText) {
        return platform::decimalNumberIn(aText, aMin, aMax);
      },
      [](long double aValue) { return fmt::format("{}", static_cast<double>(aValue)); },
      platform::decimalRangeText(aMin, aMax), !std::isinf(aMin) || !std::isinf(aMax));
}

}  // namespace drovelin::cli
