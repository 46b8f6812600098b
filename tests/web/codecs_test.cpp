#include "web/codecs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace yanzhou {
namespace {

TEST(Codecs, UrlEncode) {
  struct Case {
    std::string text;
    bool keep_unreserved, utf8_first;
    std::string encoded;
  };
  const Case cases[] = {
      {"a b", false, false, "%61%20%62"},      {"a b", true, false, "a%20b"},  {"\n", false, false, "%0A"},
      {"中", false, true, "%E4%B8%AD"},        {"中", false, false, "%D6%D0"},  // GBK bytes by default
      {"A-z._~9", true, false, "A-z.%5F%7E9"}, {"+", true, true, "%2B"},       {"", false, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(url_encode(c.text, c.keep_unreserved, c.utf8_first), c.encoded) << c.text;
}

TEST(Codecs, UrlDecode) {
  struct Case {
    std::string text;
    bool utf8;
    std::string decoded;
  };
  const Case cases[] = {
      {"%e4%b8%ad", true, "中"},        {"%D6%D0", false, "中"},  // GBK bytes
      {"a+b%20c", true, "a+b c"},       {"100%", true, "100%"},  {"%4", true, "%4"},
      {"%zz1", true, "%zz1"},           {"%%41", true, "%A"},    {"a%00b", true, "ab"},
      {"%E4%B8", true, "\xEF\xBF\xBD"},  // cut-off UTF-8 becomes the replacement character
      {"%FF", false, "\xEF\xBF\xBD"},    // and so does a stray GBK byte
  };
  for (const Case& c : cases) EXPECT_EQ(url_decode(c.text, c.utf8), c.decoded) << c.text;
  EXPECT_EQ(utf8_to_gbk(url_decode("%e4%b8%ad", true)), "\xD6\xD0");
}

TEST(Codecs, CodePageConversions) {
  EXPECT_EQ(gbk_to_utf16("\xD6\xD0"
                         "a"),
            u"中a");
  EXPECT_TRUE(gbk_to_utf16("").empty());
  EXPECT_EQ(utf16_to_gbk(u"中a"),
            "\xD6\xD0"
            "a");
  EXPECT_EQ(utf16_to_gbk(std::u16string(u"ab\0cd", 5)), "ab");  // up to the zero unit
  EXPECT_EQ(utf16_to_gbk(u"\U0001F600"), "??");
  EXPECT_EQ(gbk_to_utf8("\xC1\xAC\xD2\xC2\xC8\xB9"), "连衣裙");
  EXPECT_EQ(utf8_to_gbk("连衣裙★"), "\xC1\xAC\xD2\xC2\xC8\xB9\xA1\xEF");
  EXPECT_EQ(utf8_to_gbk("\xE2\x80"), "?");
}

// The time stamp is the true Unix time whatever the machine's time zone.
TEST(Codecs, UnixTimeTextIgnoresTheTimeZone) {
  // 2018-01-05 12:00:00.042 in UTC+8.
  auto instant = std::chrono::system_clock::time_point(std::chrono::milliseconds(1515124800042LL));
  const char* saved = std::getenv("TZ");
  std::string saved_zone = saved ? saved : "";
  for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC"}) {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(unix_time_text(false, instant), "1515124800042") << zone;
    EXPECT_EQ(unix_time_text(true, instant), "1515124800") << zone;
  }
  if (saved) {
    setenv("TZ", saved_zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  auto seven = std::chrono::system_clock::time_point(std::chrono::milliseconds(1515124800007LL));
  EXPECT_EQ(unix_time_text(false, seven), "1515124800007");
  EXPECT_EQ(unix_time_text().size(), 13u);
}

TEST(Codecs, TextBetween) {
  const std::string json = R"({"keyword":"连衣裙","suv":12})";
  EXPECT_EQ(text_between(json, "#引号keyword#引号:#引号", "#引号"), "连衣裙");
  EXPECT_EQ(text_between("b]a[x", "[", "]"), "");  // the right marker only before the left one
  EXPECT_EQ(text_between("[]", "[", "]"), "");
  EXPECT_EQ(text_between("", "[", "]"), "");
  EXPECT_EQ(text_between("Token=1; token=2;", "token=", ";"), "2");
  EXPECT_EQ(text_between("Token=1; token=2;", "token=", ";", 1, true), "1");
  EXPECT_EQ(text_between("a=1;a=2;", "a=", ";", 4), "2");
  EXPECT_EQ(text_between("a=1;", "a=", ";", 0), "1");
  EXPECT_EQ(text_between("a=1;", "a=", ";", 99), "");
}

TEST(Codecs, CountOccurrences) {
  const std::string text = "Keyword Keyword KEYWORD";
  EXPECT_EQ(count_occurrences(text, "keyword"), 3u);
  EXPECT_EQ(count_occurrences(text, "keyword", true), 0u);
  EXPECT_EQ(count_occurrences("aaaa", "aa"), 2u);  // non-overlapping
  EXPECT_EQ(count_occurrences("abc", ""), 0u);
}

}  // namespace
}  // namespace yanzhou
