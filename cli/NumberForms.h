#pragma once

#include <limits>

#include <CLI/CLI.hpp>

namespace drovelin::cli {

// Numbers as people type them on a command line (platform/WrittenNumbers.h), checked against an
// option's range with the range in the message and in the option's help; the option then takes
// the number in a plain form. Each returns the option.

// A whole number from aMin to aMax: 3000000, 3e6, 3.5e6 or 3,000,000 (commas between groups of
// three digits only). A fraction, or a comma anywhere else, is refused with the reason.
CLI::Option* wholeNumber(CLI::Option* aOption, long double aMin, long double aMax);
// A decimal number from aMin to aMax, either of which may be infinite: 1.5, -2, 2.5e-3. A comma
// is refused: "1,5" and "1,000" mean different numbers in different parts of the world.
CLI::Option* decimalNumber(CLI::Option* aOption,
                           double aMin = -std::numeric_limits<double>::infinity(),
                           double aMax = std::numeric_limits<double>::infinity());

}  // namespace drovelin::cli
