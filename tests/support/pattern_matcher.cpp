// Compiles a pattern with PCRE2 and runs it once over the searched text, storing the offsets of
// every match in one flat vector. The accessors then read matches and groups by indexing into that
// vector. The compiled code and the match offsets sit behind shared pointers, so copy() can share
// them while copying only the text. Matching uses one JIT stack per thread, assigned through a
// thread-local match context. search must run before the readers have anything to return; a failed
// compile leaves both pointers null.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "support/pattern_matcher.h"

#include <pcre2.h>

#include "base/text.h"
#include "base/utf8.h"

namespace yanzhou {

// Owns the compiled code and frees it on destruction. groups is the capture count PCRE2 reports
// for the pattern, not counting group 0.
struct PatternMatcher::Compiled {
  pcre2_code* code = nullptr;
  std::size_t groups = 0;
  bool global = true;
  ~Compiled() { pcre2_code_free(code); }
};

// Offsets of every match: (groups + 1) pairs per match, PCRE2_UNSET for a group that took no part.
struct PatternMatcher::Matches {
  // Every match takes stride entries, a start and an end for group 0 and for each group. With 3
  // groups the stride is 8, and group g of match m starts at index m*8+2g. The default of 2 fits a
  // pattern without groups.
  std::size_t stride = 2;
  std::vector<std::size_t> offsets;
  std::size_t count() const { return offsets.size() / stride; }
};

namespace {

// One JIT stack per thread, large enough for lazy patterns over replies of several megabytes.
pcre2_match_context* thread_match_context() {
  // Built on the first call in each thread and freed when that thread ends. The stack starts at 32
  // KiB and may grow to 16 MiB. If either object fails to build, the stack is not assigned.
  struct Context {
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 16 * 1024 * 1024, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    Context() {
      if (stack && context) pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~Context() {
      pcre2_match_context_free(context);
      pcre2_jit_stack_free(stack);
    }
  };
  thread_local Context context;
  return context.context;
}

pcre2_code* compile(std::string_view pattern, bool case_sensitive, bool multiline) {
  uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF;
  if (!case_sensitive) options |= PCRE2_CASELESS;
  if (multiline) {
    options |= PCRE2_MULTILINE;
  } else {
    options |= PCRE2_DOLLAR_ENDONLY;
  }
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);  // "." stops at CR and LF; "^"/"$" at either
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                   &error, &error_offset, context);
  pcre2_compile_context_free(context);
  if (code) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
  return code;
}

}  // namespace

PatternMatcher::PatternMatcher() = default;
PatternMatcher::~PatternMatcher() = default;
PatternMatcher::PatternMatcher(PatternMatcher&&) noexcept = default;
PatternMatcher& PatternMatcher::operator=(PatternMatcher&&) noexcept = default;

void PatternMatcher::destroy() {
  compiled_.reset();
  matches_.reset();
  pattern_.clear();
  text_.clear();
}

PatternMatcher PatternMatcher::copy() const {
  PatternMatcher other;
  other.compiled_ = compiled_;
  other.matches_ = matches_;
  other.pattern_ = pattern_;
  other.text_ = text_;
  return other;
}

bool PatternMatcher::search(std::string_view pattern, std::string_view text, bool case_sensitive,
                            bool multiline, bool global, bool quote_placeholder) {
  // Clearing first means an invalid pattern leaves compiled_ and matches_ null, so every read is
  // empty. pattern() still returns the pattern that failed.
  destroy();
  pattern_ = quote_placeholder ? replace_quote_placeholder(pattern) : std::string(pattern);
  // The subject is checked once here; matching then skips PCRE2's check on every call.
  text_ = to_valid_utf8(text);

  auto compiled = std::make_shared<Compiled>();
  compiled->code = compile(pattern_, case_sensitive, multiline);
  if (!compiled->code) return false;
  uint32_t capture_count = 0;
  pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &capture_count);
  compiled->groups = capture_count;
  compiled->global = global;

  auto matches = std::make_shared<Matches>();
  // One start/end pair for group 0 plus one pair per capture group.
  matches->stride = 2 * (compiled->groups + 1);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
  pcre2_match_context* context = thread_match_context();
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text_.data());
  std::size_t start = 0;
  // "<=" lets an empty match be found at the very end. For example, "$" over "ab" matches at
  // offset 2.
  while (start <= text_.size()) {
    int rc = pcre2_match(compiled->code, subject, text_.size(), start, PCRE2_NO_UTF_CHECK, data, context);
    if (rc < 0) break;  // no further match, or a resource limit: keep what was found
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // Groups that took no part keep PCRE2_UNSET in both slots, which span() treats as empty.
    matches->offsets.insert(matches->offsets.end(), ovector, ovector + matches->stride);
    if (!global) break;
    std::size_t end = ovector[1];
    // "x*" over "ab" matches empty at 0, then at 1, then at 2. At offset 2 it reaches the end and
    // stops, giving three matches. A non-empty match instead resumes at its own end, so matches
    // never overlap. When the sequence length comes back as 0, the search moves on by one byte.
    if (end == ovector[0]) {  // an empty match: go on behind the next character
      if (end >= text_.size()) break;
      std::size_t step = utf8_sequence_length(text_, end);
      end += step ? step : 1;
    }
    start = end;
  }
  pcre2_match_data_free(data);
  compiled_ = std::move(compiled);
  matches_ = std::move(matches);
  return true;
}

std::string PatternMatcher::pattern() const {
  return pattern_;
}

std::size_t PatternMatcher::match_count() const {
  return matches_ ? matches_->count() : 0;
}

std::string_view PatternMatcher::span(std::size_t match, std::size_t group) const {
  // Expects a match index below count() and a group no greater than groups. It returns an empty
  // view for an unset or reversed pair.
  const std::size_t* pair = matches_->offsets.data() + match * matches_->stride + 2 * group;
  if (pair[0] == PCRE2_UNSET || pair[1] < pair[0]) return {};
  return std::string_view(text_).substr(pair[0], pair[1] - pair[0]);
}

std::size_t PatternMatcher::match_position(long n) const {
  // Match n is 1-based, so its group-0 start sits at index (n-1)*stride.
  if (n < 1 || static_cast<std::size_t>(n) > match_count()) return std::string::npos;
  return matches_->offsets[static_cast<std::size_t>(n - 1) * matches_->stride];
}

std::string PatternMatcher::match_text(long n) const {
  if (n < 1 || static_cast<std::size_t>(n) > match_count()) return {};
  return std::string(span(static_cast<std::size_t>(n - 1), 0));
}

std::string PatternMatcher::submatch_text(long n, long k) const {
  if (n < 1 || static_cast<std::size_t>(n) > match_count()) return {};
  // Group 0 is not reachable here; match_text returns the whole match.
  if (k < 1 || static_cast<std::size_t>(k) > compiled_->groups) return {};
  return std::string(span(static_cast<std::size_t>(n - 1), static_cast<std::size_t>(k)));
}

std::size_t PatternMatcher::submatch_count() const {
  return match_count() ? compiled_->groups : 0;
}

std::string PatternMatcher::replace(std::string_view replacement) const {
  // With no search, or after a failed compile, the text comes back unchanged. A valid search with
  // no matches also returns it whole, because the final append copies everything.
  if (!matches_) return text_;
  std::string out;
  std::size_t copied = 0;
  // For each match in order, copies the unmatched text since the previous match and then expands
  // the replacement.
  for (std::size_t m = 0; m < matches_->count(); ++m) {
    const std::size_t* pair = matches_->offsets.data() + m * matches_->stride;
    out.append(text_, copied, pair[0] - copied);
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      char c = replacement[i];
      // A "$" that ends the replacement is copied as it is.
      if (c != '$' || i + 1 >= replacement.size()) {
        out.push_back(c);
        continue;
      }
      char next = replacement[i + 1];
      if (next == '$') {
        out.push_back('$');
        ++i;
      } else if (next == '&') {
        out += span(m, 0);
        ++i;
      } else if (next == '`') {
        // "$`" is everything before this match in the whole text, not only the text since the
        // previous match.
        out.append(text_, 0, pair[0]);
        ++i;
      } else if (next == '\'') {
        out.append(text_, pair[1]);
        ++i;
      } else if (next >= '0' && next <= '9') {
        // Two digits when they name an existing group, else one.
        std::size_t group = static_cast<std::size_t>(next - '0');
        std::size_t used = 1;
        // With 12 groups, "$12" names group 12. With 5 groups, "$12" gives group 1 followed by a
        // literal "2".
        if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
          std::size_t two = group * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
          if (two >= 1 && two <= compiled_->groups) group = two, used = 2;
        }
        // "$0", or a number above the group count, fails here. The "$" is copied, and the digit
        // follows on the next pass, so "$0" stays "$0".
        if (group >= 1 && group <= compiled_->groups) {
          out += span(m, group);
          i += used;
        } else {
          out.push_back(c);
        }
      } else {
        out.push_back(c);
      }
    }
    // The next gap starts at the end of this match.
    copied = pair[1];
  }
  out.append(text_, copied);
  return out;
}

}  // namespace yanzhou
