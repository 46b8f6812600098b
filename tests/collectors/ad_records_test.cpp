#include "collectors/ad_records.h"

#include <gtest/gtest.h>

#include "collectors/ad_query.h"

namespace yanzhou {
namespace {

constexpr AdField kFields[] = {{"word", "\","}, {"click", "\""}, {"ssionRate", "\""}};

// Each value is read within its record: a key missing from one record leaves that cell empty, and the
// later records keep theirs (read by position, they would move up a row).
TEST(AdRecords, ValuesStayInTheirRecord) {
  const std::string reply =
      R"({"list":[{"word":"a","click":"1","impressionRate":"10"},{"word":"b","impressionRate":"20"},)"
      R"({"Keyword":"x","word":"c","CLICK":"3"}]})";
  const auto records = read_ad_records(reply, "word\":\"", kFields);
  ASSERT_EQ(records.size(), 4u);  // "Keyword" ends in word: a record of its own, as the marker counts it
  EXPECT_EQ(records[0], (std::vector<std::string>{"a", "1", "10"}));
  EXPECT_EQ(records[1], (std::vector<std::string>{"b", "", "20"}));
  EXPECT_EQ(records[2], (std::vector<std::string>{"x", "", ""}));  // the pattern meets "Keyword" too
  // The key is removed in its exact case only; then the first closing quote goes.
  EXPECT_EQ(records[3], (std::vector<std::string>{"c", "CLICK:\"3\"", ""}));
}

TEST(AdRecords, PatternRules) {
  // A value does not run over a line break; an empty value is empty.
  const auto records = read_ad_records("{\"word\":\"a\nb\",\"click\":\"\"}", "word\":\"", kFields);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (std::vector<std::string>{"", "", ""}));
}

TEST(AdFigures, HundredthAndOneDecimal) {
  struct Case {
    const char* value;
    const char* hundredth;
    const char* one_decimal;
  };
  const Case cases[] = {{"523", "5.23", "5.2"},    {"7", "0.07", "0.0"}, {"1200", "12", "12.0"},
                        {"1298", "12.98", "12.9"}, {"", "0", "0.0"},     {"700", "7", "7.0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(hundredth(c.value), c.hundredth) << c.value;
    EXPECT_EQ(one_decimal(hundredth(c.value)), c.one_decimal) << c.value;
  }
}

}  // namespace
}  // namespace yanzhou
