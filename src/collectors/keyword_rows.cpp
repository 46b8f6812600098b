/*
 * Indexes a table's rows by a hash of their trimmed keyword cell, holding row identities rather
 * than positions. A lookup walks only the entries that share the hash, drops those whose row has
 * left the table, and lets the cell text decide the match.
 */
#include "collectors/keyword_rows.h"

#include <functional>

#include "base/text.h"

namespace yanzhou {

KeywordRows::KeywordRows(ResultTable::Locked& table, int keyword_column) : column_(keyword_column) {
  rows_.reserve(static_cast<std::size_t>(table.row_count()));
  for (int row = 0; row < table.row_count(); ++row) add(table, row);
}

std::uint64_t KeywordRows::key(std::string_view trimmed) {
  return std::hash<std::string_view>{}(trimmed);
}

bool KeywordRows::contains(ResultTable::Locked& table, std::string_view keyword) {
  std::string_view trimmed = trim_blanks(keyword);
  auto [first, last] = rows_.equal_range(key(trimmed));
  for (auto it = first; it != last;) {
    int row = table.row_of(it->second);
    if (row < 0) {
      it = rows_.erase(it);  // the seller deleted it
      continue;
    }
    // A hash match alone proves nothing, since different words can share a hash; an entry whose
    // row now holds another word is kept, because the row may still be valid under its own word.
    if (trim_blanks(table.cell_text(row, column_)) == trimmed) return true;
    ++it;
  }
  return false;
}

void KeywordRows::add(ResultTable::Locked& table, int row) {
  rows_.emplace(key(trim_blanks(table.cell_text(row, column_))), table.row_id(row));
}

}  // namespace yanzhou
