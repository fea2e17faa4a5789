/*
 * Tests the locale-independent number helpers: rounding halves to even, lenient parsing of
 * integers and decimals, a strict check for one whole number, and fixed, general and 17-decimal
 * formatting with a full stop. The lenient parsers read the longest valid prefix and yield zero
 * where there is none. The last test ties formatting to parsing by reading each 17-decimal text
 * back to the same double.
 */
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace drovelin::platform {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    std::int64_t expected;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {-2.6, -3},
      {1e15 + 0.5, 1000000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.expected) << c.value;
}

// 1e19 and -1e19 lie beyond the int64 range, which ends near 9.22e18. Like NaN and infinity, they
// throw out_of_range.
TEST(RoundHalfEven, RejectsValuesWithoutAnIntegerResult) {
  for (double value : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), 1e19, -1e19}) {
    EXPECT_THROW(roundHalfEven(value), std::out_of_range) << value;
  }
}

// Leading blanks and tabs are skipped. $, x, X, 0x and 0X start a hexadecimal number, and a sign
// may precede any of them. A prefix without a digit after it yields 0. Values beyond the int32
// range stop at its limit, so 99999999999 reads as 2147483647.
TEST(ParseIntLenient, ReadsTheLongestValidPrefix) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"42", 42},
      {"  -17", -17},
      {"+8", 8},
      {"12.7", 12},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"$1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x1f", 31},
      {"0XFF", 255},
      {"-$10", -16},
      {"0x", 0},
      {"$G", 0},
      {"1,5", 1},
      {"7 8", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"99999999999", std::numeric_limits<std::int32_t>::max()},
      {"\t5", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseIntLenient(c.text), c.expected) << '"' << c.text << '"';
}

// Only a full stop serves as decimal point, so "1,5" reads as 1. An exponent without digits is
// left unread. "inf" and hexadecimal forms give 0. An exponent too large gives a signed infinity,
// and one too small gives 0.
TEST(ParseNumberLenient, ReadsTheLongestValidPrefixWithAFullStop) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"2.50000", 2.5},
      {"  -0.10000", -0.1},
      {"+3", 3.0},
      {"1,5", 1.0},
      {"1.5e3", 1500.0},
      {"1.5E-2", 0.015},
      {"2e", 2.0},
      {"2e+", 2.0},
      {"7.", 7.0},
      {".25", 0.25},
      {"abc", 0.0},
      {"", 0.0},
      {"-", 0.0},
      {".", 0.0},
      {"12.7xyz", 12.7},
      {"inf", 0.0},
      {"0x10", 0.0},
      {"1e999", std::numeric_limits<double>::infinity()},
      {"-1e999", -std::numeric_limits<double>::infinity()},
      {"1e-999", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseNumberLenient(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Trailing blanks are allowed but no other trailing text, and "1e" fails because its exponent has
// no digits.
TEST(IsCompleteNumber, AcceptsOnlyOneWholeNumber) {
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"12.5", true},   {"  -3e4", true},
      {"1.5 ", true},   {"1,5", false},
      {"12.5x", false}, {"", false},
      {"abc", false},   {"-", false},
      {"1e", false},    {"0.00012345600000000", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isCompleteNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

// -0.000001 rounds to zero and, like -0.0, is written without a sign. The float 0.1 widened to
// double lies slightly off 0.1, but five decimals hide that.
TEST(FormatFixed, WritesTheGivenDecimalsWithAFullStop) {
  const struct {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {2.5, 5, "2.50000"},
      {-0.1, 5, "-0.10000"},
      {1234567, 5, "1234567.00000"},
      {static_cast<double>(0.1f), 5, "0.10000"},
      {-0.000001, 5, "0.00000"},
      {-0.0, 2, "0.00"},
      {3.14159, 0, "3"},
      {1e20, 1, "100000000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFixed(c.value, c.decimals), c.expected) << c.value;
}

// The width is only a minimum: padding goes on the left, and a longer text is not cut.
TEST(FormatFixedWidth, PadsOnTheLeftOnly) {
  EXPECT_EQ(formatFixedWidth(2.5, 2, 8), "    2.50");
  EXPECT_EQ(formatFixedWidth(-12345.5, 1, 3), "-12345.5");
}

// At most 15 significant digits are kept, trailing zeros dropped, so 123456789012345678 becomes
// 1.23456789012346E17. 1e15 and 1.5e-5 switch to exponent form, written with E and no plus sign or
// leading zeros. 999999999999999 and 0.0001 stay plain.
TEST(FormatGeneral, WritesTheShortestFormOf15SignificantDigits) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {10.5, "10.5"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {12.5, "12.5"},
      {2, "2"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1.5e-5, "1.5E-5"},
      {-1.5e-5, "-1.5E-5"},
      {1e15, "1E15"},
      {1.25e20, "1.25E20"},
      {999999999999999.0, "999999999999999"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e-300, "1E-300"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.expected) << c.value;
}

TEST(FormatGeneral, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(formatGeneral(10.5, ','), "10,5");
  EXPECT_EQ(formatGeneral(1.5e-5, ','), "1,5E-5");
}

// The decimals show the double's exact value, so 0.1 ends in 01 and 1/3 in 31. 12345678901234567
// is still written with 17 decimals and shows its nearest double, 12345678901234568. From 1E17 on,
// the general form is used instead.
TEST(FormatDecimals17, WritesExactly17Decimals) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.000123456, "0.00012345600000000"},
      {1.5, "1.50000000000000000"},
      {0, "0.00000000000000000"},
      {-0.0, "0.00000000000000000"},
      {-2.25, "-2.25000000000000000"},
      {0.1, "0.10000000000000001"},
      {123.456, "123.45600000000000000"},
      {1.0 / 3.0, "0.33333333333333331"},
      {1e-20, "0.00000000000000000"},
      {12345678901234567.0, "12345678901234568.00000000000000000"},
      {1e17, "1E17"},
      {-2.5e18, "-2.5E18"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDecimals17(c.value), c.expected) << c.value;
}

// 17 decimals are enough to tell each of these doubles apart, and the parser must then reproduce
// them bit for bit.
TEST(FormatDecimals17, TheTextReadsBackToTheSameDouble) {
  for (double value : {0.1, 1.0 / 3.0, 2.0 / 3.0, 98765.4321, 0.5, 7.0}) {
    EXPECT_EQ(parseNumberLenient(formatDecimals17(value)), value) << value;
  }
}

}  // namespace
}  // namespace drovelin::platform
