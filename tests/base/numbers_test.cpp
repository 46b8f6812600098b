#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace yanzhou {
namespace {

TEST(Numbers, ReadsTheLongestLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
  };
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
  EXPECT_EQ(read_whole_number("99999999999999999999"), INT64_MAX);
}

TEST(Numbers, WritesThirteenSignificantDigits) {
  EXPECT_EQ(format_real(0.0523 * 100), "5.23");
  EXPECT_EQ(format_real(1200 * 0.01), "12");
  EXPECT_EQ(format_real(1.0 / 3), "0.3333333333333");
  EXPECT_EQ(format_real(1e20), "1e+20");
  EXPECT_EQ(format_whole(-42), "-42");
}

TEST(Numbers, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double rounded;
  };
  const Case cases[] = {
      {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.125, 2, 0.13},
      {2.5, 0, 3},      {-2.5, 0, -3},      {2.4999, 0, 2},   {33.333333, 2, 33.33},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(round_to(c.value, c.decimals), c.rounded) << c.value;
  EXPECT_EQ(cut_to_whole(-2.9), -2);
  EXPECT_EQ(cut_to_whole(2.9), 2);
}

TEST(Numbers, ComparesWithTolerance) {
  EXPECT_TRUE(tolerant_equal(5.0, 5.0 + 0.5e-7));
  EXPECT_TRUE(tolerant_equal(5.0, 5.0 + 0.99e-7));
  EXPECT_TRUE(tolerant_greater(5.0 + 2e-7, 5.0));
  EXPECT_TRUE(tolerant_less(4.99, 5.0));
  EXPECT_FALSE(tolerant_less(5.0 - 0.5e-7, 5.0));
}

}  // namespace
}  // namespace yanzhou
