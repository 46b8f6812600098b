/*
 * Rewrites cookie texts: two ways of folding a fresh text into a stored one, removal of repeated
 * items, and extraction of the host from an address. merge_cookies deletes every blank, puts the
 * fresh pairs first and compares names by exact case. merge_request_cookies keeps the stored
 * order, compares names trimmed and case-folded, and replaces a stored pair where it stands. Both
 * drop pairs that end in "=deleted".
 */
#include "web/cookie_text.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text.h"

namespace yanzhou {
namespace {

constexpr std::string_view kDeleted = "=deleted";

// A piece without "=" is its own name, so a bare word such as "Secure" takes part in name
// matching.
std::string_view name_of(std::string_view piece) {
  std::size_t eq = piece.find('=');
  return eq == std::string_view::npos ? piece : piece.substr(0, eq);
}

// Trims blanks from both ends and gives a non-empty text a final ";".
void trim_and_terminate(std::string& text) {
  text = std::string(trim_blanks(text));
  if (!text.empty() && text.back() != ';') text.push_back(';');
}

}  // namespace

void merge_cookies(std::string& stored, std::string& fresh) {
  stored = remove_blanks(stored);
  fresh = remove_blanks(fresh);
  std::vector<std::string_view> merged = split_pieces(fresh, ";");
  std::unordered_set<std::string_view> names;
  // Fresh names go into the set first, so a stored pair with the same name loses: stored "a=1;b=2"
  // and fresh "a=3" give "a=3; b=2".
  for (std::string_view piece : merged) names.insert(name_of(piece));
  for (std::string_view piece : split_pieces(stored, ";")) {
    if (names.insert(name_of(piece)).second) merged.push_back(piece);
  }
  // The pairs are dropped after the name check, so a fresh "a=deleted" also keeps a stored "a=1"
  // out of the result.
  std::erase_if(merged, [](std::string_view piece) { return piece.ends_with(kDeleted); });
  // The views point into stored and fresh, and the joined text is built before stored is assigned,
  // so they are still valid here.
  stored = dedupe_items(join(merged, "; "), "; ");
}

std::string dedupe_items(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> kept;
  std::unordered_set<std::string_view> seen;
  for (std::string_view piece : split_pieces(text, separator)) {
    // Only exact repeats count: "a=1; a=2" keeps both.
    if (seen.insert(piece).second) kept.push_back(piece);
  }
  return join(kept, separator);
}

std::string host_of_url(std::string_view address, bool last_two_labels, bool keep_port) {
  std::size_t begin = 0;
  if (std::size_t at = address.find("http://"); at != std::string_view::npos) {
    begin = at + 7;
  } else if (at = address.find("https://"); at != std::string_view::npos) {
    begin = at + 8;
  }
  std::string_view host = address.substr(begin);
  host = host.substr(0, host.find('/'));
  if (!keep_port) host = host.substr(0, host.find(':'));
  std::string lower = ascii_lowercase(host);
  if (last_two_labels) {
    std::size_t last_dot = lower.rfind('.');
    // last_dot > 0 keeps last_dot - 1 from wrapping; "a.b.example.com" becomes "example.com",
    // while a host with a single dot stays whole.
    if (last_dot != std::string::npos && last_dot > 0) {
      std::size_t previous_dot = lower.rfind('.', last_dot - 1);
      if (previous_dot != std::string::npos) lower.erase(0, previous_dot + 1);
    }
  }
  return lower;
}

std::string merge_request_cookies(std::string& stored, std::string& fresh) {
  trim_and_terminate(stored);
  trim_and_terminate(fresh);

  // The stored text as pieces, with an index from folded trimmed name to its first piece.
  std::vector<std::string> pieces;
  for (std::string_view piece : split_pieces(stored, ";")) pieces.emplace_back(piece);
  std::unordered_map<std::string, std::size_t> first_with_name;
  auto key_of = [](std::string_view piece) { return ascii_lowercase(trim_blanks(name_of(piece))); };
  // try_emplace keeps the first index of a repeated stored name, so a fresh pair replaces only the
  // first of them.
  for (std::size_t i = 0; i < pieces.size(); ++i) first_with_name.try_emplace(key_of(pieces[i]), i);

  for (std::string_view piece : split_pieces(fresh, ";")) {
    // Fresh pieces without "=" are ignored here, while stored ones are kept.
    if (piece.find('=') == std::string_view::npos) continue;
    auto [it, inserted] = first_with_name.try_emplace(key_of(piece), pieces.size());
    if (inserted) {
      pieces.emplace_back(piece);
    } else {
      // The stored pair is replaced from its name on; blanks in front of the name stay.
      std::string& old = pieces[it->second];
      // name_at counts the leading blanks: a stored " A=1" and a fresh "a=2" give " a=2".
      std::size_t name_at = old.size() - trim_blanks_left(old).size();
      old = old.substr(0, name_at) + std::string(piece);
    }
  }

  std::string merged;
  for (const std::string& piece : pieces) {
    // A pair with an empty value is dropped whether it was stored or fresh.
    if (piece.ends_with('=') || piece.ends_with(kDeleted)) continue;
    merged += trim_blanks(piece);
    merged += "; ";
  }
  // Trimming removes the blank after the last ";", so "a=1" and "b=2" give "a=1; b=2;".
  stored = std::string(trim_blanks(merged));
  return stored;
}

}  // namespace yanzhou
