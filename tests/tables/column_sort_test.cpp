#include "tables/column_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

#include "base/charset.h"
#include "base/numbers.h"
#include "base/text.h"
#include "support/literal_rules.h"
#include "tables/insertion_order.h"

namespace yanzhou {
namespace {

std::unique_ptr<ResultTable> table_of(const std::vector<std::string>& keys) {
  auto owner = std::make_unique<ResultTable>(
      "t", std::vector<TableColumn>{{"编号", 50}, {"关键词", 100}, {"搜索人气", 100}});
  ResultTable& table = *owner;
  for (const std::string& key : keys) {
    int row = table.append_row(std::to_string(table.row_count() + 1));
    table.set_cell_text(row, 1, "w" + std::to_string(row));
    table.set_cell_text(row, 2, key);
  }
  return owner;
}

std::vector<int> numbers_of(ResultTable& table) {
  std::vector<int> rows;
  for (int r = 0; r < table.row_count(); ++r) rows.push_back(std::stoi(table.cell_text(r, 0)) - 1);
  return rows;
}

TEST(ColumnSort, FollowsInsertionWithBisection) {
  auto up_owner = table_of({"1", "9", "5", "5", "5"});
  ResultTable& up = *up_owner;
  sort_table(up, 2, {});
  EXPECT_EQ(numbers_of(up), (std::vector<int>{0, 2, 4, 3, 1}));
  auto down_owner = table_of({"1", "9", "5", "5", "5"});
  ResultTable& down = *down_owner;
  SortOptions descending;
  descending.ascending = false;
  sort_table(down, 2, descending);
  EXPECT_EQ(numbers_of(down), (std::vector<int>{1, 3, 4, 2, 0}));
}

// A table of tens of thousands of rows (its keys read and its rows moved in pieces side by side) sorts
// as the order of its keys read one by one, every row once with its own cells and tick.
TEST(ColumnSort, BigTablesSortAsTheirKeysOrder) {
  std::mt19937 random(5);
  std::vector<std::string> keys;
  for (int i = 0; i < 50000; ++i) {
    switch (random() % 4) {
      case 0:
        keys.push_back(std::to_string(random() % 3000));
        break;
      case 1:
        keys.push_back(" " + std::to_string(random() % 300) + "." + std::to_string(random() % 10) + "%");
        break;
      case 2:
        keys.push_back("2018-" + std::to_string(1 + random() % 12) + "-" + std::to_string(1 + random() % 28));
        break;
      default:
        keys.push_back(random() % 2 ? "词" + std::to_string(random() % 500)
                                    : "Ab" + std::to_string(random() % 9));
        break;
    }
  }
  struct Case {
    SortKind kind;
    SortKeys expected;
  };
  std::vector<Case> cases(3);
  cases[0].kind = SortKind::number;
  cases[1].kind = SortKind::date_time;
  cases[2].kind = SortKind::text;
  cases[2].expected.kind = SortKeys::Kind::text;
  for (const std::string& key : keys) {
    cases[0].expected.numbers.push_back(read_number(trim_blanks(key)));
    cases[1].expected.numbers.push_back(date_time_days(key));
    const std::string gbk = convert_charset(trim_blanks(key), "UTF-8", kGbkCharset).value();
    cases[2].expected.texts.push_back(gbk);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto owner = table_of(keys);
    ResultTable& table = *owner;
    for (int r = 0; r < table.row_count(); r += 3) table.set_check_state(r, 1);
    SortOptions options;
    options.kind = c.kind;
    sort_table(table, 2, options);
    std::vector<std::uint32_t> expected = insertion_order(c.expected);
    ASSERT_EQ(table.row_count(), static_cast<int>(expected.size()));
    for (int r = 0; r < table.row_count(); ++r) {
      const std::uint32_t from = expected[static_cast<std::size_t>(r)];
      ASSERT_EQ(table.cell_text(r, 0), std::to_string(from + 1)) << r;
      ASSERT_EQ(table.cell_text(r, 2), keys[from]);
      ASSERT_EQ(table.check_state(r), from % 3 == 0 ? 1 : 0);
    }
  }
}

TEST(ColumnSort, ReadsKeysByTheNumberRules) {
  // No number reads 0; 12.5% is 12.5; 1,234 is 1; full-width digits count; near-ties are ties.
  auto table_owner = table_of({"-", "12.5%", "1,234", "\xEF\xBC\x93", "", "abc", "3.00000001", " 2 "});
  ResultTable& table = *table_owner;
  sort_table(table, 2, {});
  EXPECT_EQ(numbers_of(table), (std::vector<int>{5, 4, 0, 2, 7, 3, 6, 1}));
}

TEST(ColumnSort, CarriesTicksAndKeepsTheSelection) {
  auto table_owner = table_of({"3", "1", "2", "5", "4"});
  ResultTable& table = *table_owner;
  table.set_check_state(0, 1);
  table.set_check_state(3, 1);
  table.select_row(0);
  table.set_cell_image(4, 1, 7);
  sort_table(table, 2, {});
  EXPECT_EQ(numbers_of(table), (std::vector<int>{1, 2, 0, 4, 3}));
  EXPECT_EQ(table.check_state(2), 1);
  EXPECT_EQ(table.check_state(4), 1);
  EXPECT_EQ(table.check_state(0) + table.check_state(1) + table.check_state(3), 0);
  EXPECT_EQ(table.current_row(), 2);  // the row that was selected
  EXPECT_EQ(table.row_value(2), 1);   // its mark stays
  EXPECT_EQ(table.cell_text(2, 1), "w0");
  EXPECT_EQ(table.cell_image(3, 1), 7);  // moved with its row...
  // ...and an image of -1 moving in does not wipe the image a position had.
  EXPECT_EQ(table.cell_image(4, 1), 7);

  // A row value 1 left by an earlier sort on the row that now comes first wins the selection.
  auto again_owner = table_of({"3", "1", "2"});
  ResultTable& again = *again_owner;
  again.set_row_value(1, 1);
  again.select_row(2);
  sort_table(again, 2, {});
  EXPECT_EQ(again.current_row(), 0);

  auto none_owner = table_of({"2", "1"});
  ResultTable& none = *none_owner;
  sort_table(none, 2, {});
  EXPECT_EQ(none.current_row(), -1);
}

TEST(ColumnSort, HeaderClicksAlternateAndMarkTheTitle) {
  auto table_owner = table_of({"1", "3", "2"});
  ResultTable& table = *table_owner;
  sort_by_header_click(table, 2, "搜索人气");
  EXPECT_EQ(table.column_title(2), "搜索人气↓");
  EXPECT_EQ(numbers_of(table), (std::vector<int>{1, 2, 0}));
  sort_by_header_click(table, 2, "搜索人气");
  EXPECT_EQ(table.column_title(2), "搜索人气↑");
  EXPECT_EQ(numbers_of(table), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(table.column_title(1), "关键词");

  auto empty_owner = table_of({});
  ResultTable& empty = *empty_owner;
  sort_by_header_click(empty, 2, "搜索人气");
  EXPECT_EQ(empty.column_title(2), "搜索人气↓");
}

TEST(ColumnSort, OtherKindsAndTheMapping) {
  auto text_owner = table_of({"b", "A", "a", "连", "B"});
  ResultTable& text = *text_owner;
  SortOptions by_text;
  by_text.kind = SortKind::text;
  sort_table(text, 2, by_text);
  EXPECT_EQ(numbers_of(text), (std::vector<int>{1, 4, 2, 0, 3}));  // A B a b 连: by GBK codes
  auto folded_owner = table_of({"b", "A", "a", "B"});
  ResultTable& folded = *folded_owner;
  by_text.case_counts = false;
  sort_table(folded, 2, by_text);
  EXPECT_EQ(numbers_of(folded), (std::vector<int>{2, 1, 0, 3}));  // ties as the insertion leaves them

  auto falses_owner = table_of({"真", "假", "x", "假"});
  ResultTable& falses = *falses_owner;
  SortOptions false_last;
  false_last.kind = SortKind::false_last;
  sort_table(falses, 2, false_last);
  EXPECT_EQ(numbers_of(falses), (std::vector<int>{2, 0, 1, 3}));

  auto mapped_owner = table_of({"5", "7", "6"});
  ResultTable& mapped = *mapped_owner;
  SortOptions mapping;
  mapping.mapping = {"7:1", "5:99"};
  sort_table(mapped, 2, mapping);
  EXPECT_EQ(numbers_of(mapped), (std::vector<int>{1, 2, 0}));

  auto dates_owner = table_of({"2018-1-4", "2017-12-28 10:00:00", "2018/01/03", "no date"});
  ResultTable& dates = *dates_owner;
  SortOptions by_date;
  by_date.kind = SortKind::date_time;
  sort_table(dates, 2, by_date);
  EXPECT_EQ(numbers_of(dates), (std::vector<int>{3, 1, 2, 0}));
  EXPECT_DOUBLE_EQ(date_time_days("1900-1-1"), 2);
  EXPECT_DOUBLE_EQ(date_time_days("2018-2-30"), 0);
}

// Insertion with bisection as the rule words it, written here apart from the program's code: positions
// 1..len of a list of keys, and how a new key compares with them (`compare(k, x)`: -1, 0 or 1).
template <class Key, class Compare>
std::vector<std::uint32_t> rule_order(const std::vector<Key>& keys, Compare compare) {
  std::vector<Key> list;
  std::vector<std::uint32_t> rows;
  for (std::uint32_t r = 0; r < keys.size(); ++r) {
    const Key& k = keys[r];
    std::size_t len = list.size(), p;
    auto key = [&](std::size_t position) { return list[position - 1]; };
    if (len == 0) {
      p = 1;
    } else if (compare(k, key(len)) >= 0) {
      p = len + 1;
    } else if (compare(k, key(1)) <= 0) {
      p = 1;
    } else {
      std::size_t lo = 1, hi = len;
      while (lo < hi - 1) {
        std::size_t m = (lo + hi) / 2;
        int c = compare(k, key(m));
        if (c == 0) {
          lo = m;
          break;
        }
        if (c > 0)
          lo = m;
        else
          hi = m;
      }
      p = lo + 1;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(p - 1), k);
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(p - 1), r);
  }
  return rows;
}

int compare_numbers(double k, double x) {
  if (k - x > 1e-7) return 1;
  if (k - x < -1e-7) return -1;
  return 0;
}

int compare_bytes(const std::string& k, const std::string& x) {
  int c = std::memcmp(k.data(), x.data(), std::min(k.size(), x.size()));  // unsigned, as GBK codes are
  if (c != 0) return c < 0 ? -1 : 1;
  return k.size() < x.size() ? -1 : k.size() > x.size() ? 1 : 0;
}

// The fast order equals the rule's own on random tables full of ties and near-ties (keys within 1e-7 of
// each other, chains of them spanning more than 1e-7), and on tables of values set apart.
TEST(InsertionOrder, MatchesTheRuleOnRandomTables) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 66; ++round) {
    SortKeys keys;
    // Short lists, lists of a few blocks, and (the last rounds) longer ones of many distinct keys, whose
    // searches cross many blocks.
    std::size_t n = round < 20   ? random() % 40
                    : round < 60 ? 500 + random() % 4000
                                 : 10000 + random() % 10000;
    int distinct = round < 60 ? 1 + static_cast<int>(random() % 12) : 500 + static_cast<int>(random() % 5000);
    // Odd rounds: values apart by more than the tolerance (whole numbers, or hundredths around zero).
    const bool near_ties = round % 2 == 0;
    const bool hundredths = round % 4 == 1;
    for (std::size_t i = 0; i < n; ++i) {
      double base = static_cast<double>(random() % distinct);
      if (hundredths) base = base / 100 - 0.05;
      double jitter = near_ties && random() % 3 == 0 ? (static_cast<double>(random() % 5) - 2) * 0.6e-7 : 0;
      keys.numbers.push_back(base + jitter);
    }
    ASSERT_EQ(insertion_order(keys), rule_order(keys.numbers, compare_numbers))
        << "round " << round << " n " << n;
  }
  EXPECT_EQ(rule_order(std::vector<double>{1, 9, 5, 5, 5}, compare_numbers),
            (std::vector<std::uint32_t>{0, 2, 4, 3, 1}));  // the rule's own example
  SortKeys texts;
  texts.kind = SortKeys::Kind::text;
  for (int i = 0; i < 3000; ++i) {
    std::string text(1 + random() % 2, 'a');
    for (char& c : text) c = static_cast<char>(random() % 3 ? 'a' + random() % 4 : 0xB0 + random() % 3);
    texts.texts.push_back(text);
  }
  EXPECT_EQ(insertion_order(texts), rule_order(texts.texts, compare_bytes));
  SortKeys falses;
  falses.kind = SortKeys::Kind::false_last;
  std::vector<std::uint32_t> expected;  // each row to the front, or to the end when its key is 假
  for (std::uint32_t r = 0; r < 100; ++r) {
    falses.is_false.push_back(random() % 2);
    expected.insert(falses.is_false.back() ? expected.end() : expected.begin(), r);
  }
  EXPECT_EQ(insertion_order(falses), expected);
  EXPECT_EQ(literal_insertion_order(falses), expected);
}

}  // namespace
}  // namespace yanzhou
