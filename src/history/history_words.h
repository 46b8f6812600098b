#pragma once
// The ids of the words the runs of one KeywordHistory have interned, kept across its runs so that a run
// looks up in the database only the words no earlier run of the session wrote. The ids hold for one
// clearing of the database (its `state.cleared`): a lookup under another drops them all. Only words of
// committed transactions are added, so a rollback leaves nothing behind. Shared by the writers of runs
// side by side.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace yanzhou {

// Word ids by text, looked up by a string_view.
struct WordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using WordIds = std::unordered_map<std::string, std::int64_t, WordHash, std::equal_to<>>;

class HistoryWords {
 public:
  // A word's id when the cache has it for `cleared`.
  std::optional<std::int64_t> find(std::int64_t cleared, std::string_view text);
  // Adds the words a committed transaction used, unless the cache moved on to another clearing meanwhile.
  void add(std::int64_t cleared, const WordIds& words);

 private:
  // Beyond this the cache starts afresh rather than grow with a long session's every word.
  static constexpr std::size_t kMostWords = 1'000'000;

  std::mutex mutex_;
  std::int64_t cleared_ = -1;
  WordIds ids_;
};

}  // namespace yanzhou
