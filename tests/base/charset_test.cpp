#include "base/charset.h"

#include <gtest/gtest.h>

#include <random>

#include "base/gb18030_pairs.h"

#include "base/utf8.h"

namespace yanzhou {
namespace {

TEST(Charset, ConvertsBetweenGbkAndUtf8) {
  const auto gbk = convert_charset("连衣裙a", "UTF-8", kGbkCharset);
  ASSERT_TRUE(gbk);
  EXPECT_EQ(*gbk,
            "\xC1\xAC\xD2\xC2\xC8\xB9"
            "a");
  const auto back = convert_charset(*gbk, kGbkCharset, "UTF-8");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "连衣裙a");
}

TEST(Charset, SubstitutesAndGoesOn) {
  // A character outside GBK becomes '?', and so does invalid UTF-8 (its U+FFFD is outside GBK too).
  auto out = convert_charset(
      "a\xF0\x9F\x98\x80"
      "b\xFF"
      "c",
      "UTF-8", kGbkCharset);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "a??b?c");  // the emoji is two UTF-16 units
  // An invalid GBK sequence becomes U+FFFD and the rest still converts.
  out = convert_charset("\xC1\xAC\xFF\xD2\xC2", kGbkCharset, "UTF-8");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "连\xEF\xBF\xBD衣");
  // A lead byte at the very end.
  out = convert_charset("a\xC1", kGbkCharset, "UTF-8");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "a\xEF\xBF\xBD");
  // A set iconv does not know, on either side: the fault names it.
  out = convert_charset("a", "NO-SUCH-SET", "UTF-8");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.fault().kind, CharsetFailure::unknown_charset);
  EXPECT_EQ(out.fault().detail, "NO-SUCH-SET");
  out = convert_charset("a", kGbkCharset, "NO-SUCH-TARGET");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.fault().detail, "NO-SUCH-TARGET");
}

TEST(Charset, GbkLengthCountsGbkBytes) {
  EXPECT_EQ(gbk_length(""), 0u);
  EXPECT_EQ(gbk_length("abc"), 3u);
  EXPECT_EQ(gbk_length("连衣裙"), 6u);
  EXPECT_EQ(gbk_length("连衣裙XL"), 8u);
  EXPECT_EQ(gbk_length("\xEF\xBC\xA1"), 2u);      // full-width A
  EXPECT_EQ(gbk_length("\xF0\x9F\x98\x80"), 2u);  // outside GBK: "??"
  EXPECT_EQ(gbk_length("\xE2\x82\xAC"), 1u);      // the euro sign is one byte in code page 936
  EXPECT_EQ(gbk_length("\xFF\xFE"
                       "a"),
            3u);  // two invalid bytes, each a '?'
}

TEST(Utf8, RepairsInvalidParts) {
  EXPECT_TRUE(is_valid_utf8("连衣裙 abc"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));      // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(is_valid_utf8("\xE8\xBF"));      // cut short
  EXPECT_EQ(to_valid_utf8("a\xE8\xBF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(to_valid_utf8("\x80\x80x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(to_valid_utf8("连"), "连");
}

// The table decodes what it takes exactly as iconv does, and refuses what is not ASCII and two-byte
// characters: random texts of ASCII, two-byte characters, four-byte characters and stray bytes.
TEST(Charset, TwoByteGb18030TableAgreesWithIconv) {
  IconvConverter iconv_decoder("UTF-8", "GB18030");
  ASSERT_TRUE(iconv_decoder.ok());
  const Gb18030Pairs& pairs = Gb18030Pairs::table();
  std::mt19937 random(5);
  const std::vector<std::string> pieces = {"a",        ",",        "\xD5\xC5",         "\xB2\xE2", "\x81\x40",
                                           "\xFE\xFE", "\xA1\xA1", "\x81\x30\x81\x30", "\x80",     "\xFF",
                                           "\xA1",     "\x7F",     "\xA2\xE3"};
  int decoded_by_table = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = static_cast<int>(random() % 6); k > 0; --k) text += pieces[random() % pieces.size()];
    // And every two-byte pair now and then.
    const auto lead = static_cast<char>(0x81 + random() % 126),
               trail = static_cast<char>(0x40 + random() % 191);
    text += std::string{lead, trail};
    std::string expected, got;
    iconv_decoder.run(text, kReplacementCharacter, 1, expected);
    if (pairs.decode(text, got)) {
      ++decoded_by_table;
      EXPECT_EQ(got, expected) << round;
    } else {
      ++refused;
    }
  }
  EXPECT_GT(decoded_by_table, 500);
  EXPECT_GT(refused, 500);
  std::string name;
  ASSERT_TRUE(pairs.decode("\xD5\xC5\xC8\xFD a", name));
  EXPECT_EQ(name, "张三 a");
  EXPECT_FALSE(pairs.decode("\x81\x30\x81\x30", name));  // a four-byte character: iconv's
  EXPECT_FALSE(pairs.decode("\xD5", name));              // cut short
}

}  // namespace
}  // namespace yanzhou
