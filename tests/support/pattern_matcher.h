#pragma once
// Regular-expression search with numbered matches, in the dialect the services' field patterns are
// written in: an ECMAScript-like syntax (lazy quantifiers, \w, classes, groups), letter case ignored, "^"
// and "$" at line breaks, "." stopping at a line break and every non-overlapping match collected by
// default. The program reads replies with readers of its own; the tests and benchmarks hold those readers
// to what the patterns find. One search runs the pattern over the text once; reading a match by number
// afterwards costs O(1).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

class PatternMatcher {
 public:
  PatternMatcher();
  ~PatternMatcher();
  PatternMatcher(PatternMatcher&&) noexcept;
  PatternMatcher& operator=(PatternMatcher&&) noexcept;
  PatternMatcher(const PatternMatcher&) = delete;
  PatternMatcher& operator=(const PatternMatcher&) = delete;

  // Releases the pattern, the matches and the searched text.
  void destroy();
  // A matcher that shares this one's pattern and matches and holds a copy of the searched text.
  PatternMatcher copy() const;

  // Runs `pattern` over `text`. True when the pattern compiled (a valid pattern without a match is
  // true); false for an invalid pattern, after which every read is empty until the next search.
  bool search(std::string_view pattern, std::string_view text, bool case_sensitive = false,
              bool multiline = true, bool global = true, bool quote_placeholder = false);

  std::string pattern() const;
  // The searched text with the matches (every one when global) replaced; "$&", "$1".."$99", "$`",
  // "$'" and "$$" in the replacement stand for what they do in ECMAScript.
  std::string replace(std::string_view replacement) const;
  std::size_t match_count() const;
  // Match n (1-based); empty when n is out of range.
  std::string match_text(long n) const;
  // Where match n (1-based) begins in the searched text (after repair to valid UTF-8, so in the caller's
  // text when that was valid UTF-8); std::string::npos when n is out of range.
  std::size_t match_position(long n) const;
  // Group k (1-based) of match n (1-based); empty when out of range or when the group took no part.
  std::string submatch_text(long n, long k) const;
  // Number of capture groups of the first match; 0 when there is none.
  std::size_t submatch_count() const;

 private:
  struct Compiled;
  struct Matches;

  std::string_view span(std::size_t match, std::size_t group) const;

  std::shared_ptr<const Compiled> compiled_;
  std::shared_ptr<const Matches> matches_;
  std::string pattern_;
  std::string text_;
};

}  // namespace yanzhou
