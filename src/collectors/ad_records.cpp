#include "collectors/ad_records.h"

#include <algorithm>

#include "base/text.h"

namespace yanzhou {
namespace {

// Where each record begins: the "{" before its marker, or the marker itself when no "{" stands between
// it and the previous marker.
std::vector<std::size_t> record_starts(std::string_view reply, std::string_view marker) {
  std::vector<std::size_t> starts;
  std::size_t previous_end = 0;
  for (std::size_t at = 0; starts.size() < kMaxAdRecords &&
                           (at = find_text(reply, marker, at, true)) != std::string_view::npos;) {
    std::size_t brace = reply.substr(previous_end, at - previous_end).rfind('{');
    starts.push_back(brace == std::string_view::npos ? at : previous_end + brace);
    at += marker.size();
    previous_end = at;
  }
  return starts;
}

// The value of a match: the first "KEY\":\"" (exact case) and then the first closing removed.
std::string value_of(std::string match, const std::string& opener, std::string_view closing) {
  if (std::size_t at = match.find(opener); at != std::string::npos) match.erase(at, opener.size());
  if (std::size_t at = match.find(closing); at != std::string::npos) match.erase(at, closing.size());
  return match;
}

// Where each field's opener KEY":" begins (letter case ignored), all fields in one pass: every opener ends
// in the same quote, colon and quote, so each occurrence of those is tried against the keys that end there.
std::vector<std::vector<std::size_t>> opener_positions(std::string_view reply,
                                                       std::span<const AdField> fields) {
  std::vector<std::vector<std::size_t>> positions(fields.size());
  for (std::size_t colon = 0; (colon = reply.find(':', colon + 1)) != std::string_view::npos;) {
    if (colon + 1 >= reply.size() || reply[colon - 1] != '"' || reply[colon + 1] != '"') continue;
    const std::size_t at = colon - 1;  // where the quote, colon and quote begin
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const std::string_view key = fields[f].key;
      if (at < key.size() || (!key.empty() && ascii_lower(reply[at - 1]) != ascii_lower(key.back())))
        continue;
      if (ascii_iequals(reply.substr(at - key.size(), key.size()), key))
        positions[f].push_back(at - key.size());
    }
  }
  return positions;
}

// One field over the whole reply, each match given to the record it lies in. Positions only grow, so
// the openers, the closing and the line break are each searched on from where the last search ended:
// linear.
void read_field(std::string_view reply, const std::vector<std::size_t>& starts,
                const std::vector<std::size_t>& openers, const AdField& field, std::size_t index,
                std::vector<std::vector<std::string>>& records, std::vector<char>& filled) {
  const std::string opener = std::string(field.key) + "\":\"";
  NextLineBreak line_break(reply);
  std::size_t close = 0, record = 0;
  auto next_opener = openers.begin();
  for (std::size_t at = 0;;) {
    while (next_opener != openers.end() && *next_opener < at) ++next_opener;
    if (next_opener == openers.end()) return;
    at = *next_opener;
    const std::size_t value = at + opener.size();
    if (close < value) close = reply.find(field.closing, value);
    if (close == std::string_view::npos) return;  // no later match can close either
    if (line_break.from(value) < close) {         // "." stops at a line break: the pattern tries further on
      ++at;
      continue;
    }
    while (record + 1 < starts.size() && starts[record + 1] <= at) ++record;
    if (starts[record] <= at && !filled[record * records[record].size() + index]) {
      filled[record * records[record].size() + index] = 1;
      const std::string_view match = reply.substr(at, close + field.closing.size() - at);
      records[record][index] = match.starts_with(opener)
                                   ? std::string(reply.substr(value, close - value))
                                   : value_of(std::string(match), opener, field.closing);
    }
    at = close + field.closing.size();
  }
}

}  // namespace

std::vector<std::vector<std::string>> read_ad_records(std::string_view reply, std::string_view marker,
                                                      std::span<const AdField> fields) {
  const std::vector<std::size_t> starts = record_starts(reply, marker);
  std::vector<std::vector<std::string>> records(starts.size(), std::vector<std::string>(fields.size()));
  if (starts.empty()) return records;
  std::vector<char> filled(starts.size() * fields.size());  // which record has which field
  const std::vector<std::vector<std::size_t>> openers = opener_positions(reply, fields);
  for (std::size_t f = 0; f < fields.size(); ++f)
    read_field(reply, starts, openers[f], fields[f], f, records, filled);
  return records;
}

}  // namespace yanzhou
