#pragma once
// Cleaning the derived-word table: "去重" removes every row whose keyword the text of the kept keywords
// (each followed by CR LF) already contains; "筛选" removes every row whose keyword holds a word of the
// list in 编辑框22.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

class JobControl;
class WindowModel;

// Which rows "去重" removes, in time linear in the total length of the keywords (times their length in
// characters): a keyword without CR or LF is in the seen-words text exactly when it is part of an
// earlier keyword, kept or not, since a removed keyword is itself part of a kept one.
std::vector<bool> dedupe_removals(std::span<const std::string_view> keywords);
std::vector<bool> dedupe_removals(const std::vector<std::string>& keywords);

// Runs "去重" on the rows as they stand when it starts and renumbers the rows; the table is locked a slice
// at a time (tables/sliced_pass.h). Returns the rows left and removed.
struct DedupeResult {
  int rows = 0;
  int removed = 0;
};
DedupeResult dedupe_derived_words(ResultTable& table);

// Runs "筛选": the rows present now, each tested against the word list; `changed_words` is asked before
// every row and gives the list when it changed (always at the first row), nothing otherwise.
std::size_t screen_derived_words(
    ResultTable& table, const std::function<std::optional<std::vector<std::string>>()>& changed_words);

// The two buttons. Both are refused with a message while the related-word collector fills the table.
void start_derived_dedupe(WindowModel& window, JobControl& jobs);
void start_derived_screening(WindowModel& window, JobControl& jobs);

}  // namespace yanzhou
