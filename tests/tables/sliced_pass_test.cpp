#include "tables/sliced_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yanzhou {
namespace {

// Rows "词0", "词1", … across several slices, numbered 1…n in column 0.
std::unique_ptr<ResultTable> words(std::size_t count) {
  auto table = std::make_unique<ResultTable>("t", std::vector<TableColumn>{{"编号", 50}, {"关键词", 100}});
  auto locked = table->lock();
  for (std::size_t i = 0; i < count; ++i)
    locked.append_row(std::vector<std::string>{std::to_string(i + 1), "词" + std::to_string(i)});
  return table;
}

std::vector<std::string> keywords(ResultTable& table) {
  std::vector<std::string> all;
  for (int r = 0; r < table.row_count(); ++r) all.push_back(table.cell_text(r, 1));
  return all;
}

const std::size_t kRows = 3 * kSliceRows + 5;

TEST(SlicedPass, SelectsRemovesByIdentityAndRenumbers) {
  auto table = words(kRows);
  std::vector<RowId> gone = select_rows(*table, [](const ResultTable::Row& row) { return row.id % 3 == 0; });
  ASSERT_EQ(gone.size(), (kRows + 2) / 3);
  {
    auto locked = table->lock();  // the seller deleted one meanwhile: not counted
    locked.delete_row(locked.row_of(gone[1]));
  }
  EXPECT_EQ(remove_rows_by_id(*table, gone), gone.size() - 1);
  renumber_rows(*table);
  const std::vector<std::string> left = keywords(*table);
  ASSERT_EQ(left.size(), kRows - gone.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::size_t original = i + i / 2 + 1;  // 1, 2, 4, 5, 7, …
    ASSERT_EQ(left[i], "词" + std::to_string(original)) << i;
    ASSERT_EQ(table->cell_text(static_cast<int>(i), 0), std::to_string(i + 1)) << i;
  }
  EXPECT_EQ(remove_rows_by_id(*table, {}), 0u);
}

TEST(SlicedPass, ReadsAColumnAsTheRowsStood) {
  auto table = words(kRows);
  const ColumnTexts texts = read_column(*table, 1);
  ASSERT_EQ(texts.ids.size(), kRows);
  auto locked = table->lock();
  for (std::size_t i = 0; i < kRows; i += 997) {
    EXPECT_EQ(texts.text(i), "词" + std::to_string(i));
    EXPECT_EQ(texts.ids[i], locked.row_id(static_cast<int>(i)));
  }
}

// Between two slices the seller may delete or sort: the positions read so far no longer hold, and the
// pass reads the rows again; rows appended behind are reached without that.
TEST(SlicedPass, StartsAgainWhenRowsMovedBetweenSlices) {
  auto table = words(kRows);
  int slices = 0;
  const std::vector<RowId> all = select_rows(*table, [&](const ResultTable::Row& row) {
    if (row.cells.get(1) == "词" + std::to_string(kSliceRows)) {  // the second slice's first row
      if (++slices == 1) {
        table->delete_row(0);                                   // this thread holds the lock: it is recursive
        table->append_row(std::vector<std::string>{"", "新"});  // reached all the same
      }
    }
    return true;
  });
  EXPECT_EQ(slices, 2);
  ASSERT_EQ(all.size(), kRows);  // one deleted, one appended, none twice
  const std::vector<std::string> texts = keywords(*table);
  EXPECT_EQ(texts.front(), "词1");
  EXPECT_EQ(texts.back(), "新");
  auto locked = table->lock();
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], locked.row_id(static_cast<int>(i)));
}

TEST(SlicedPass, RowsMovingAgainAndAgainEndInOnePassUnderOneLock) {
  auto table = words(kRows);
  int starts = 0, visits = 0;
  for_each_slice(
      *table, [&] { ++starts; },
      [&](ResultTable::Locked& locked, std::size_t begin, std::size_t end) {
        ++visits;
        if (begin == 0 && end < static_cast<std::size_t>(locked.row_count())) locked.delete_row(0);
      });
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(visits, 4);  // the first slice of each start in slices, then all rows at once
  EXPECT_EQ(table->row_count(), static_cast<int>(kRows) - 3);
}

TEST(SlicedPass, AppendsInOrderBehindTheRows) {
  auto table = words(2);
  std::vector<PackedCells> rows;
  for (std::size_t i = 0; i < 2 * kSliceRows + 1; ++i)
    rows.emplace_back(std::vector<std::string>{"", "后" + std::to_string(i)});
  append_in_slices(*table, std::move(rows));
  EXPECT_TRUE(rows.empty());
  const std::vector<std::string> texts = keywords(*table);
  ASSERT_EQ(texts.size(), 2 * kSliceRows + 3);
  EXPECT_EQ(texts[1], "词1");
  EXPECT_EQ(texts[2], "后0");
  EXPECT_EQ(texts.back(), "后" + std::to_string(2 * kSliceRows));
}

}  // namespace
}  // namespace yanzhou
