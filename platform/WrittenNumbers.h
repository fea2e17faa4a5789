#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace drovelin::platform {

// A number as people write it on a command line or in a jobs file, read with its range: the
// value, or why the text is not a number of that range, in words that quote the text.
struct tWrittenNumber {
  std::optional<long double> value;
  std::string problem;  // set when value is empty
};

// A whole number from aMin to aMax: 3000000, 3e6, 3.5e6 or 3,000,000 (commas between groups of
// three digits only). A fraction, or a comma anywhere else, is refused with the reason.
tWrittenNumber wholeNumberIn(std::string_view aText, long double aMin, long double aMax);
// A decimal number from aMin to aMax, either of which may be infinite: 1.5, -2, 2.5e-3. A comma
// is refused: "1,5" and "1,000" mean different numbers in different parts of the world.
tWrittenNumber decimalNumberIn(std::string_view aText,
                               double aMin = -std::numeric_limits<double>::infinity(),
                               double aMax = std::numeric_limits<double>::infinity());

// The ranges in words, as the messages give them: "from 1 to 1,000,000,000", "0 or more".
std::string wholeRangeText(long double aMin, long double aMax);
std::string decimalRangeText(double aMin, double aMax);
// A whole number of the 64-bit ranges in plain digits: 3000000.
std::string plainWholeText(long double aWhole);

}  // namespace drovelin::platform
