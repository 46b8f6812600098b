#include "base/text.h"

#include <gtest/gtest.h>

#include <random>

namespace yanzhou {
namespace {

TEST(Text, TrimsHalfAndFullWidthBlanksOnly) {
  EXPECT_EQ(trim_blanks("\xE3\x80\x80 a b \xE3\x80\x80"), "a b");
  EXPECT_EQ(trim_blanks("\ta\t"), "\ta\t");  // a tab is no blank
  EXPECT_EQ(trim_blanks("   "), "");
  EXPECT_EQ(remove_blanks(" a\xE3\x80\x80=1 ; b"), "a=1;b");
  // The bytes of U+3000 inside another character are not a blank.
  EXPECT_EQ(trim_blanks("\xE3\x80\x81"), "\xE3\x80\x81");
}

TEST(Text, FoldsAsciiLettersOnly) {
  EXPECT_EQ(ascii_lowercase("AbC連衣裙ÄZ"), "abc連衣裙Äz");
  EXPECT_TRUE(ascii_iequals("Set-COOKIE", "set-cookie"));
  EXPECT_FALSE(ascii_iequals("Ä", "ä"));
  EXPECT_EQ(find_text("xxKEYword", "keyword", 0, true), 2u);
  EXPECT_EQ(find_text("xxKEYword", "keyword", 0, false), std::string_view::npos);
  EXPECT_EQ(find_text("abc", "c", 5, true), std::string_view::npos);
}

// The search passes over blocks of bytes at once; every start and end of a text, letter or not, and
// bytes that differ from the letters in bit 0x20 alone ("K" | 0x20 is "k", "+" | 0x20 is "+") must agree
// with a byte-by-byte search.
TEST(Text, FindsTextIgnoringCaseAcrossBlocks) {
  std::mt19937 random(5);
  const std::string alphabet = "kKeyEY+KwW\x8b\xcb{[";
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::string needle = i % 2 ? "key" : "+k";
    const std::size_t from = random() % (text.size() + 2);
    std::size_t expected = std::string_view::npos;
    for (std::size_t at = from; at + needle.size() <= text.size() && expected == std::string_view::npos;
         ++at) {
      if (ascii_iequals(std::string_view(text).substr(at, needle.size()), needle)) expected = at;
    }
    ASSERT_EQ(find_text(text, needle, from, true), expected) << text << " from " << from;
  }
}

TEST(Text, SplitsLinesAtCrLf) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\na", {"", "a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\nb\r\nc", {"a\nb", "c"}},  // a bare LF does not end a line
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Text, SplitsPiecesKeepingInnerEmptyOnes) {
  EXPECT_EQ(split_pieces("a;;b;", ";"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(split_pieces(";", ";"), (std::vector<std::string_view>{""}));
  EXPECT_TRUE(split_pieces("", ";").empty());
  EXPECT_EQ(join({"a", "", "b"}, "; "), "a; ; b");
}

TEST(Text, ReplacesQuotePlaceholder) {
  EXPECT_EQ(replace_quote_placeholder("#引号keyword#引号:#引号"), "\"keyword\":\"");
  EXPECT_EQ(replace_quote_placeholder("#引"), "#引");
}

}  // namespace
}  // namespace yanzhou
