#pragma once
// Which trimmed keywords a table holds in column 关键词, for a run that skips words already there.
// Built once from the table, then told of every row the run appends; it keeps row identities, never
// positions, and asks the table whether a row is still there and still holds the word, so the seller may
// sort, delete or screen rows while the run goes on. A lookup costs O(1) (a rebuilt position index after
// the rows moved aside).

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "tables/result_table.h"

namespace yanzhou {

class KeywordRows {
 public:
  KeywordRows(ResultTable::Locked& table, int keyword_column);

  // Whether a row of the table holds `keyword` (trimmed, exact bytes) now.
  bool contains(ResultTable::Locked& table, std::string_view keyword);
  void add(ResultTable::Locked& table, int row);

 private:
  static std::uint64_t key(std::string_view trimmed);

  int column_;
  std::unordered_multimap<std::uint64_t, RowId> rows_;
};

}  // namespace yanzhou
