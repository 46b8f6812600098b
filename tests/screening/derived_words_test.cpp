#include "screening/derived_words.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "support/literal_rules.h"

namespace yanzhou {
namespace {

void fill(ResultTable& table, const std::vector<std::string>& words) {
  for (const std::string& word : words)
    table.append_row(std::vector<std::string>{std::to_string(table.row_count() + 1), word});
}

std::vector<std::string> keywords(ResultTable& table) {
  std::vector<std::string> result;
  for (int r = 0; r < table.row_count(); ++r) result.push_back(table.cell_text(r, 1));
  return result;
}

TEST(DerivedDedupe, RemovesRepeatsAndPartsOfEarlierWords) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {{"连衣裙女", "连衣裙", "连衣裙女", "半身裙"}, {"连衣裙女", "半身裙"}},
      {{"连衣裙", "连衣裙女"}, {"连衣裙", "连衣裙女"}},
      {{"裙", "", "女"}, {"裙", "女"}},  // an empty keyword after the first row goes
      {{"", "a", ""}, {"", "a"}},
      {{"a\r\nb", "\r\nb", "\nb\r", "b"}, {"a\r\nb"}},  // line breaks match across kept words
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dedupe_removals(c.words), literal_dedupe_removals(c.words));
    ResultTable table("t", {{"编号", 50}, {"关键词", 100}});
    fill(table, c.words);
    DedupeResult result = dedupe_derived_words(table);
    EXPECT_EQ(keywords(table), c.kept);
    EXPECT_EQ(result.rows, static_cast<int>(c.kept.size()));
    EXPECT_EQ(result.removed, static_cast<int>(c.words.size() - c.kept.size()));
    if (!c.kept.empty()) {
      EXPECT_EQ(table.cell_text(static_cast<int>(c.kept.size()) - 1, 0), std::to_string(c.kept.size()));
    }
  }
}

// The fast rule removes exactly the rows the literal rule removes, on random tables with many overlaps.
TEST(DerivedDedupe, MatchesTheLiteralRule) {
  std::mt19937 random(99);
  const std::vector<std::string> pieces = {"连", "衣", "裙", "女", "a", "B", "b", "\r", "\n", ""};
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> words;
    std::size_t n = 1 + random() % 60;
    for (std::size_t i = 0; i < n; ++i) {
      std::string word;
      for (std::size_t k = random() % 5; k > 0; --k) word += pieces[random() % (round % 3 == 0 ? 10 : 7)];
      words.push_back(word);
    }
    ASSERT_EQ(dedupe_removals(words), literal_dedupe_removals(words)) << "round " << round;
  }
}

// Words shaped like the platform's: a larger alphabet, repeats and pieces of earlier words (which the
// index must find at any place inside them), and first characters shared by many words.
std::vector<std::string> platform_like_words(std::mt19937& random, std::size_t count) {
  const std::vector<std::string> alphabet = {"连", "衣", "裙", "女", "夏", "季", "新", "款",
                                             "长", "短", "袖", "白", "黑", "红", "a",  "b",
                                             "c",  "1",  "2",  " ",  "T",  "恤", "牛", "仔"};
  std::vector<std::string> words;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned pick = random() % 10;
    if (!words.empty() && pick < 3) {
      words.push_back(words[random() % words.size()]);  // a repeat
    } else if (!words.empty() && pick < 5) {
      const std::string& earlier = words[random() % words.size()];
      std::vector<std::size_t> starts;  // character starts of the earlier word
      for (std::size_t at = 0; at < earlier.size(); ++at)
        if ((static_cast<unsigned char>(earlier[at]) & 0xC0) != 0x80) starts.push_back(at);
      starts.push_back(earlier.size());
      const std::size_t a = random() % starts.size(), b = a + random() % (starts.size() - a);
      words.push_back(earlier.substr(starts[a], starts[b] - starts[a]));  // a piece of it
    } else {
      std::string word = random() % 2 ? "连衣裙" : "";
      for (std::size_t k = 1 + random() % 8; k > 0; --k) word += alphabet[random() % alphabet.size()];
      words.push_back(word);
    }
  }
  return words;
}

TEST(DerivedDedupe, MatchesTheLiteralRuleOnLongerLists) {
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    const std::vector<std::string> words = platform_like_words(random, 3000);
    ASSERT_EQ(dedupe_removals(words), literal_dedupe_removals(words)) << "round " << round;
  }
}

// A list long enough to be marked on two threads, against a set of every piece (on character starts) of
// every earlier word: what the literal rule removes when no word holds a line break.
TEST(DerivedDedupe, ALongListMarkedOnTwoThreads) {
  std::mt19937 random(11);
  const std::vector<std::string> words = platform_like_words(random, 20000);
  std::vector<bool> expected(words.size(), false);
  std::unordered_set<std::string> pieces;
  for (std::size_t j = 0; j < words.size(); ++j) {
    const std::string& word = words[j];
    expected[j] = j > 0 && (word.empty() || pieces.contains(word));
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at <= word.size(); ++at)
      if (at == word.size() || (static_cast<unsigned char>(word[at]) & 0xC0) != 0x80) starts.push_back(at);
    for (std::size_t a = 0; a < starts.size(); ++a)
      for (std::size_t b = a + 1; b < starts.size(); ++b)
        pieces.insert(word.substr(starts[a], starts[b] - starts[a]));
  }
  EXPECT_EQ(dedupe_removals(words), expected);
}

TEST(DerivedScreening, WordListRowsAndListChanges) {
  ResultTable table("t", {{"编号", 50}, {"关键词", 100}});
  fill(table, {"连衣裙女", "半身裙", "女装", "T恤", "t恤"});
  int asked = 0;
  std::size_t removed = screen_derived_words(table, [&]() -> std::optional<std::vector<std::string>> {
    ++asked;
    if (asked == 1) return std::vector<std::string>{"女", "", "T恤"};
    if (asked == 3) return std::vector<std::string>{"裙"};  // edited before the third row
    return std::nullopt;
  });
  EXPECT_EQ(asked, 5);
  EXPECT_EQ(removed, 1u);  // 连衣裙女 by the first list; 女装 and T恤 stay under the second
  EXPECT_EQ(keywords(table), (std::vector<std::string>{"半身裙", "女装", "T恤", "t恤"}));
  EXPECT_EQ(table.cell_text(3, 0), "4");
}

TEST(DerivedScreening, ButtonsThroughTheWindowModel) {
  MemoryWindow window;
  JobControl jobs;
  ResultTable& table = window.table(controls::derived::kTable);
  fill(table, {"连衣裙女", "半身裙", "女装", "连衣裙"});
  start_derived_dedupe(window, jobs);
  ASSERT_TRUE(jobs.shut_down(std::chrono::seconds(5)));
  EXPECT_EQ(window.text(controls::shell::kStatusLabel), "提示:共3/去除1");
  JobControl more;
  window.set_text(controls::derived::kWordList, "女");
  start_derived_screening(window, more);
  ASSERT_TRUE(more.shut_down(std::chrono::seconds(5)));
  EXPECT_EQ(window.text(controls::shell::kStatusLabel), "筛选完毕");
  EXPECT_EQ(keywords(table), std::vector<std::string>{"半身裙"});
  EXPECT_EQ(table.cell_text(0, 0), "1");

  // While the related-word collector fills the table, both are refused with a message.
  JobControl busy;
  std::lock_guard collecting(busy.lock_of(JobKind::related_word));
  start_derived_dedupe(window, busy);
  start_derived_screening(window, busy);
  EXPECT_EQ(window.messages().size(), 2u);
  EXPECT_EQ(window.messages()[0], "衍生词正在获取中，请等获取结束后再去重");
}

}  // namespace
}  // namespace yanzhou
