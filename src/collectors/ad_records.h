#pragma once
// The records of an advertising-platform report: JSON objects whose figures are quoted strings. A field
// is read as the pattern KEY":".*?CLOSING reads it (letter case ignored, any longer key ending in KEY
// matching too, no line break inside, matches never overlapping), but within its own record: a key
// missing from one record leaves that value empty instead of moving later records' values up a row.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

struct AdField {
  std::string_view key;      // the pattern's key, without its quote, colon and quote
  std::string_view closing;  // what ends the value: a quote, or for "word" a quote and a comma
};

// At most this many records are read of one reply (a real report has a few hundred).
constexpr std::size_t kMaxAdRecords = 100000;

// One record per occurrence of `marker` (letter case ignored, kMaxAdRecords at most); a record spans from
// the "{" that opens it (the last one since the previous marker) to the next record. Each record holds
// one value per field: the record's first match of the field with the key and its quote, colon and quote
// and the closing removed (empty when the record has none).
std::vector<std::vector<std::string>> read_ad_records(std::string_view reply, std::string_view marker,
                                                      std::span<const AdField> fields);

}  // namespace yanzhou
