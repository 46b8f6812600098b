/*
 * Tests for PatternMatcher: each search call compiles a pattern, scans a subject and replaces
 * whatever an earlier call collected. The counts, texts, replace, copy and destroy then read or
 * transform that stored collection. Match and group numbers start at 1, and any read out of range
 * gives an empty string. As these tests use them, the optional flags after the subject are, in
 * order: case-sensitive, per-line anchors, collect every match, and rewrite the quote placeholder.
 */
#include "support/pattern_matcher.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

TEST(PatternMatcher, DefaultsIgnoreCaseAndCollectEveryMatch) {
  PatternMatcher m;
  // The lazy (.*?) stops each capture at the nearest closing quote. The default ignores case, so
  // all three keys match, and the last value is empty.
  ASSERT_TRUE(m.search(R"re("keyword":"(.*?)")re", R"([{"KEYWORD":"a"},{"keyword":"b,c"},{"Keyword":""}])"));
  ASSERT_EQ(m.match_count(), 3u);
  EXPECT_EQ(m.submatch_text(1, 1), "a");
  EXPECT_EQ(m.submatch_text(2, 1), "b,c");
  EXPECT_EQ(m.submatch_text(3, 1), "");
  EXPECT_EQ(m.match_text(2), R"("keyword":"b,c")");
  // This counts capture groups in the pattern, not matches.
  EXPECT_EQ(m.submatch_count(), 1u);
}

TEST(PatternMatcher, ReadsOutOfRangeAreEmpty) {
  PatternMatcher m;
  EXPECT_EQ(m.match_text(1), "");  // before any search
  EXPECT_EQ(m.match_count(), 0u);
  EXPECT_EQ(m.pattern(), "");
  ASSERT_TRUE(m.search("(a)(b)?", "a a"));
  EXPECT_EQ(m.match_count(), 2u);
  // Three out-of-range numbers with two matches: zero, a negative, and one past the end.
  for (long n : {0L, -1L, 3L}) EXPECT_EQ(m.match_text(n), "") << n;
  EXPECT_EQ(m.submatch_text(1, 0), "");
  EXPECT_EQ(m.submatch_text(1, 3), "");
  // Group 2, (b)?, took no part in the first match, so it reads like a missing group.
  EXPECT_EQ(m.submatch_text(1, 2), "");  // a group that took no part
  EXPECT_EQ(m.submatch_text(1, 1), "a");
}

TEST(PatternMatcher, NoMatchAndInvalidPattern) {
  PatternMatcher m;
  // No match is still a successful search; only an invalid pattern returns false.
  EXPECT_TRUE(m.search("xyz", "abc"));
  EXPECT_EQ(m.match_count(), 0u);
  EXPECT_EQ(m.match_text(1), "");
  EXPECT_EQ(m.submatch_count(), 0u);
  EXPECT_FALSE(m.search("(unclosed", "(unclosed"));
  EXPECT_EQ(m.match_text(1), "");
  EXPECT_EQ(m.match_count(), 0u);
  // The object stays usable, and a new search replaces the previous collection.
  EXPECT_TRUE(m.search("b+", "abbcb"));
  EXPECT_EQ(m.match_count(), 2u);
  EXPECT_TRUE(m.search("c", "abbcb"));
  EXPECT_EQ(m.match_count(), 1u);
  EXPECT_EQ(m.match_text(1), "c");
}

TEST(PatternMatcher, DialectDetails) {
  PatternMatcher m;
  // "." stops at a line break; "^" and "$" work per line by default.
  ASSERT_TRUE(m.search("^a.*$", "ab\r\nac\nad"));
  ASSERT_EQ(m.match_count(), 3u);
  EXPECT_EQ(m.match_text(1), "ab");
  EXPECT_EQ(m.match_text(3), "ad");
  // With per-line anchors off, "$" must sit at the end of the subject, and "." cannot cross the
  // break.
  ASSERT_TRUE(m.search("^a.*$", "ab\r\nac", false, false));
  EXPECT_EQ(m.match_count(), 0u);
  // \w is ASCII only; Chinese characters are one unit each.
  ASSERT_TRUE(m.search(R"(\w+)", "连衣裙abc_1"));
  ASSERT_EQ(m.match_count(), 1u);
  EXPECT_EQ(m.match_text(1), "abc_1");
  ASSERT_TRUE(m.search("裙.", "连衣裙女裙子"));
  EXPECT_EQ(m.match_text(1), "裙女");
  EXPECT_EQ(m.match_text(2), "裙子");
  // Case sensitivity and the first match only.
  ASSERT_TRUE(m.search("a", "AaA", true));
  EXPECT_EQ(m.match_count(), 1u);
  // The search ignores case but keeps only the first match, so it takes the leading "A".
  ASSERT_TRUE(m.search("a", "AaA", false, true, false));
  EXPECT_EQ(m.match_count(), 1u);
  EXPECT_EQ(m.match_text(1), "A");
  // ECMAScript \u escapes and the quote placeholder.
  ASSERT_TRUE(m.search(R"(\u8fde)", "连"));
  EXPECT_EQ(m.match_count(), 1u);
  ASSERT_TRUE(m.search("#引号k#引号:(\\d+)", R"({"k":42})", false, true, true, true));
  EXPECT_EQ(m.pattern(), "\"k\":(\\d+)");
  EXPECT_EQ(m.submatch_text(1, 1), "42");
  // Empty matches advance by one character.
  ASSERT_TRUE(m.search("x*", "连a"));
  EXPECT_EQ(m.match_count(), 3u);
}

TEST(PatternMatcher, FindsTheMetaCharset) {
  PatternMatcher m;
  const std::string head =
      R"(<html><head><META http-equiv="Content-Type" content="text/html; charset=utf-8"></head>)";
  ASSERT_TRUE(m.search(R"(<meta.+?charset=[^\w]?([-\w]+))", head));
  EXPECT_EQ(m.submatch_text(1, 1), "utf-8");
  ASSERT_TRUE(m.search(R"(<meta.+?charset=[^\w]?([-\w]+))", R"(<meta charset="GB2312">)"));
  EXPECT_EQ(m.submatch_text(1, 1), "GB2312");
}

TEST(PatternMatcher, ReplaceAndCopy) {
  PatternMatcher m;
  ASSERT_TRUE(m.search("(\\d)(\\d)", "a12b34"));
  EXPECT_EQ(m.replace("[$2$1]"), "a[21]b[43]");
  // "$&" is the whole match and "$$" is one "$". "$3" names no group and stays literal, so "12"
  // becomes "12$$3".
  EXPECT_EQ(m.replace("$&$$$3"), "a12$$3b34$$3");
  // "$`" is the text before each match: "a" for "12" and "a12b" for "34".
  EXPECT_EQ(m.replace("<$`>"), "a<a>b<a12b>");
  PatternMatcher copy = m.copy();
  m.destroy();
  EXPECT_EQ(m.match_count(), 0u);
  // The copy keeps its own collection after the original is destroyed.
  EXPECT_EQ(copy.match_count(), 2u);
  EXPECT_EQ(copy.match_text(2), "34");
  ASSERT_TRUE(m.search("b", "abcb", false, true, false));
  // With first-match-only, replace rewrites just the first "b".
  EXPECT_EQ(m.replace("X"), "aXcb");
}

TEST(PatternMatcher, InvalidUtf8SubjectIsRepaired) {
  PatternMatcher m;
  // The invalid byte 0xFF becomes U+FFFD before matching, so "." takes it as one character.
  ASSERT_TRUE(m.search("a.",
                       "a\xFF"
                       "b"));
  ASSERT_EQ(m.match_count(), 1u);
  EXPECT_EQ(m.match_text(1), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace yanzhou
