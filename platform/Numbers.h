#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FormatSettings.h"

namespace drovelin::platform {

[[noreturn]] void throwOutsideInt64Range();

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2). Throws
// std::out_of_range for NaN, infinities and values beyond the 64-bit range.
inline std::int64_t roundHalfEven(double value) {
  // llrint rounds halves to even in the default rounding mode, in one instruction; values it
  // cannot represent are refused first.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!(value >= -kLimit && value < kLimit)) throwOutsideInt64Range();
  return std::llrint(value);
}

// Lenient parsing used by every file format: leading blanks skipped, the longest valid prefix
// read, 0 when there is no digit. Never throws and never depends on the locale.
// Integers: optional sign, then "$", "x", "X", "0x" or "0X" for hexadecimal, else decimal.
// Values beyond the 32-bit range saturate at its limits.
std::int32_t parseIntLenient(std::string_view text);
// The same in 64 bits, for counts a 32-bit field cannot hold: values beyond the 64-bit range
// saturate at its limits.
std::int64_t parseInt64Lenient(std::string_view text);
// Numbers: optional sign, digits, optional "." and digits, optional exponent; "," ends it.
// An exponent beyond the double range gives an infinity (or 0 for a tiny value).
double parseNumberLenient(std::string_view text);
// True when the text is one complete number by the rule above, blanks around it allowed.
bool isCompleteNumber(std::string_view text);

// Fixed point with the given decimals, full stop, no grouping ("2.50000", "-0.10000"); a
// negative value that rounds to zero is written without its sign. NaN and infinities give
// "NAN", "INF" and "-INF" in this and the forms below.
std::string formatFixed(double value, int decimals);
// Right-aligned fixed point in a field of at least `width` characters.
std::string formatFixedWidth(double value, int decimals, int width);
// The general form: rounded to 15 significant digits, shortest text, no trailing zeros,
// scientific below 1E-4 or from 1E15 on ("1.5E-5", "1E15"); `decimalSeparator` as given.
std::string formatGeneral(double value, char decimalSeparator = '.');
// Rounded to 17 significant digits, written with exactly 17 decimals ("1.50000000000000000");
// magnitudes of 1E17 and more fall back to the general form.
std::string formatDecimals17(double value, char decimalSeparator = '.');

}  // namespace drovelin::platform
