/*
 * Tests the number helpers by example and against the C library: reading the leading decimal
 * number of a text (full-width digits, signs and blanks included), reading whole numbers, writing
 * numbers in thirteen significant digits, rounding halves away from zero, truncating, and
 * comparing within a tolerance. Two randomized tests with fixed seeds then demand that format_real
 * match snprintf's "%.13g" exactly and that read_number match strtod bit for bit.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <cmath>

namespace yanzhou {
namespace {

TEST(Numbers, ReadsTheLongestLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot extend the number, so "1,234" gives 1 and
  // "1.2.3" gives 1.2; an exponent letter with no digits after it is dropped ("1e+" gives 1). Hex,
  // "inf" and "nan" give 0.
  const Case cases[] = {
      {"5.23%", 5.23},
      {"1,234", 1},
      {"  -12.5e2x", -1250},
      {"\xE3\x80\x80 7", 7},                                       // full-width blank skipped
      {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x95", 12.5},  // １２．５
      {"\xEF\xBC\x8D\xEF\xBC\x93", -3},                            // －３
      {"+4", 4},
      {".5", 0.5},
      {"5.", 5},
      {"1e", 1},
      {"1e+", 1},
      {"e5", 0},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"--5", 0},
      {"1.2.3", 1.2},
      {"0x10", 0},
      {"inf", 0},
      {"nan", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(read_number(c.text), c.value) << c.text;
  // "-123.4e307" is -1.234e309, past the largest double of about 1.8e308, so it reads as negative
  // infinity.
  EXPECT_TRUE(std::isinf(read_number("1e999")));
  EXPECT_TRUE(std::isinf(read_number("-123.4e307")));
  // Too small for a double reads as 0, never as infinity.
  for (const char* tiny : {"1e-400", "-1e-400", "0.000001e-320", "123e-330"}) {
    SCOPED_TRACE(tiny);
    EXPECT_EQ(read_number(tiny), 0.0);
  }
}

TEST(Numbers, ReadsTheLeadingWholeNumber) {
  EXPECT_EQ(read_whole_number("12.9"), 12);
  EXPECT_EQ(read_whole_number(" -3x"), -3);
  EXPECT_EQ(read_whole_number("\xEF\xBC\x94\xEF\xBC\x92"), 42);
  EXPECT_EQ(read_whole_number("x1"), 0);
  // Twenty nines exceed INT64_MAX (about 9.22e18), so the reading is clamped to it.
  EXPECT_EQ(read_whole_number("99999999999999999999"), INT64_MAX);
}

TEST(Numbers, WritesThirteenSignificantDigits) {
  // Any binary error in these products lies far below the thirteenth significant digit, so
  // rounding to thirteen digits prints them as 5.23 and 12.
  EXPECT_EQ(format_real(0.0523 * 100), "5.23");
  EXPECT_EQ(format_real(1200 * 0.01), "12");
  EXPECT_EQ(format_real(1.0 / 3), "0.3333333333333");
  // 1e20 needs more than thirteen digits before the point, so the output switches to exponent
  // form, as %g does.
  EXPECT_EQ(format_real(1e20), "1e+20");
  EXPECT_EQ(format_whole(-42), "-42");
}

TEST(Numbers, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double rounded;
  };
  // The double nearest 2.675 lies just below it (2.67499999…), so rounding the stored value digit
  // by digit would give 2.67; these cases demand 2.68.
  const Case cases[] = {
      {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.125, 2, 0.13},
      {2.5, 0, 3},      {-2.5, 0, -3},      {2.4999, 0, 2},   {33.333333, 2, 33.33},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(round_to(c.value, c.decimals), c.rounded) << c.value;
  // Truncation goes toward zero, so -2.9 gives -2, not floor's -3.
  EXPECT_EQ(cut_to_whole(-2.9), -2);
  EXPECT_EQ(cut_to_whole(2.9), 2);
}

TEST(Numbers, ComparesWithTolerance) {
  // Together these place the tolerance between 0.99e-7 and 2e-7.
  EXPECT_TRUE(tolerant_equal(5.0, 5.0 + 0.5e-7));
  EXPECT_TRUE(tolerant_equal(5.0, 5.0 + 0.99e-7));
  EXPECT_TRUE(tolerant_greater(5.0 + 2e-7, 5.0));
  EXPECT_TRUE(tolerant_less(4.99, 5.0));
  EXPECT_FALSE(tolerant_less(5.0 - 0.5e-7, 5.0));
}

}  // namespace
}  // namespace yanzhou

namespace yanzhou {
namespace {

// The fast form is the %.13g form, for any double: tiny, huge, negative, halves, inf and nan.
TEST(Numbers, FormatRealIsPercent13g) {
  std::mt19937_64 random(13);
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                2.675,
                                1e-300,
                                5e-324,
                                1.7976931348623157e308,
                                1e20,
                                1e13,
                                1e12,
                                123456789012345.0,
                                0.0523 * 100,
                                1200 * 0.01,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // Three mixes in turn: raw bit patterns (NaNs, infinities and subnormals included), integers
    // with three decimals, and signed integers shifted by 0 to 63 bits.
    values.push_back(i % 3 == 0   ? value
                     : i % 3 == 1 ? static_cast<double>(static_cast<std::int64_t>(bits >> 20)) / 1000.0
                                  : static_cast<double>(static_cast<std::int64_t>(bits) >> (bits % 64)));
    // Figures as replies carry them (a few to 17 digits, 1e-6 to 1e14), and products of them.
    const double scaled =
        static_cast<double>(bits >> (11 + bits % 50)) / std::pow(10.0, static_cast<int>(bits % 21));
    values.push_back(scaled);
    values.push_back(scaled * 100);
    values.push_back(scaled * 0.01);
  }
  for (double value : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.13g", value);
    ASSERT_EQ(format_real(value), expected) << expected;
  }
}

// Short decimals are read by a quicker path; every reading equals strtod's correctly rounded value.
TEST(Numbers, ReadNumberIsCorrectlyRounded) {
  std::mt19937_64 random(7);
  std::vector<std::string> texts = {"0.1",
                                    "-0.0",
                                    "+2.675",
                                    "999999999999999",
                                    "9999999999999999",
                                    "0.000000000000001",
                                    "123456789.123456",
                                    "1234567890.123456",
                                    "5.",
                                    ".5",
                                    "-.25e1",
                                    "1e22",
                                    "0.3e-5"};
  for (int i = 0; i < 200000; ++i) {
    // The point may fall at either end, so forms such as ".123" and "123." are included, and every
    // other text is negative.
    std::string digits = std::to_string(random() >> (random() % 60));
    std::size_t point = random() % (digits.size() + 1);
    texts.push_back((i % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point));
  }
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double read = read_number(text);
    // Comparing bytes fails on a last-bit rounding difference and on 0.0 versus -0.0, which
    // EXPECT_DOUBLE_EQ would let pass.
    ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;
  }
}

}  // namespace
}  // namespace yanzhou
