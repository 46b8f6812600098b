/*
 * Tests WordMatcher, which is built from a list of words and tells whether a text holds any of
 * them as a substring. Empty words are skipped, so a list of only empty words matches nothing and
 * counts as empty.
 */
#include "screening/word_matcher.h"

#include <gtest/gtest.h>

#include <random>

namespace yanzhou {
namespace {

TEST(WordMatcher, FindsAnyWordAsSubstring) {
  WordMatcher matcher({"裙", "", "T恤", "abcab"});
  EXPECT_TRUE(matcher.contains_any("连衣裙女"));
  EXPECT_TRUE(matcher.contains_any("纯棉T恤"));
  EXPECT_FALSE(matcher.contains_any("纯棉t恤"));  // case counts
  // abcab starts at offset 1 and again at offset 4, so a partial match that fails must not skip
  // past a later start.
  EXPECT_TRUE(matcher.contains_any("xabcabcab"));
  EXPECT_FALSE(matcher.contains_any("abcaXb"));
  EXPECT_FALSE(WordMatcher({"", ""}).contains_any("anything"));
  EXPECT_TRUE(WordMatcher({"", ""}).empty());
}

// Random texts over three letters are checked against std::string::find on every word.
TEST(WordMatcher, AgreesWithPlainSearch) {
  std::mt19937 random(5);
  auto random_text = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 3);
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> words;
    for (int w = 0; w < 1 + static_cast<int>(random() % 5); ++w)
      words.push_back(random_text(1 + random() % 4));
    WordMatcher matcher(words);
    for (int t = 0; t < 20; ++t) {
      std::string text = random_text(random() % 12);
      bool expected = false;
      for (const std::string& word : words) expected = expected || text.find(word) != std::string::npos;
      ASSERT_EQ(matcher.contains_any(text), expected) << text;
    }
  }
}

}  // namespace
}  // namespace yanzhou
