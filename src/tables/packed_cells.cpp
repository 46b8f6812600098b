/*
 * Packs a row's cells into one heap buffer: each cell is a length prefix followed by its bytes.
 * The prefix holds seven bits a byte, low bits first, with the high bit set on every byte but the
 * last. Reading walks the prefixes from the start, so get, locate and size take time linear in the
 * row's bytes. A write either overwrites a cell in place when its encoded size is unchanged, or
 * builds the whole row anew and swaps the buffer in. A row with no cells has a null buffer and
 * size 0.
 */
#include "tables/packed_cells.h"

#include <cstring>

namespace yanzhou {
namespace {

// Decodes the prefix at `pos` and leaves `pos` on the cell's first byte; a prefix cut off by the
// end of the data yields the bits read so far.
std::size_t read_length(std::string_view data, std::size_t& pos) {
  std::size_t length = 0;
  for (int shift = 0; pos < data.size(); shift += 7) {
    auto byte = static_cast<unsigned char>(data[pos++]);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return length;
}

// The bytes put_length writes for `length`: 127 takes 1, 128 takes 2, 16384 takes 3.
std::size_t length_size(std::size_t length) {
  std::size_t bytes = 1;
  for (; length >= 0x80; length >>= 7) ++bytes;
  return bytes;
}

char* put_length(char* out, std::size_t length) {
  while (length >= 0x80) {
    *out++ = static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  *out++ = static_cast<char>(length);
  return out;
}

// For output that grows as a string rather than into a buffer sized ahead, as in set.
void append_length(std::string& out, std::size_t length) {
  char bytes[10];  // seven bits a byte: room for any size
  out.append(bytes, put_length(bytes, length));
}

}  // namespace

template <class Cells>
void PackedCells::pack(const Cells& cells) {
  // Sized first so the buffer holds exactly the packed bytes. Every cell adds at least one prefix
  // byte, so total is 0 only when there are no cells, and then the buffer stays null.
  std::size_t total = 0;
  for (const auto& cell : cells) total += length_size(cell.size()) + cell.size();
  if (total == 0) return;
  data_ = std::make_unique_for_overwrite<char[]>(total);
  size_ = total;
  char* out = data_.get();
  for (const auto& cell : cells) {
    out = put_length(out, cell.size());
    if (!cell.empty()) std::memcpy(out, cell.data(), cell.size());
    out += cell.size();
  }
}

PackedCells::PackedCells(const std::vector<std::string>& cells) {
  pack(cells);
}

PackedCells::PackedCells(std::span<const std::string_view> cells) {
  pack(cells);
}

PackedCells::PackedCells(const PackedCells& other) {
  assign(other.view());
}

PackedCells& PackedCells::operator=(const PackedCells& other) {
  if (this != &other) assign(other.view());
  return *this;
}

void PackedCells::assign(std::string_view bytes) {
  std::unique_ptr<char[]> data =
      bytes.empty() ? nullptr : std::make_unique_for_overwrite<char[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
  data_ = std::move(data);
  size_ = bytes.size();
}

// Start is npos when the row has at most `column` cells; a later cell is reached only after
// skipping every cell before it.
PackedCells::Span PackedCells::locate(std::size_t column) const {
  const std::string_view data = view();
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < data.size(); ++i) {
    Span span;
    span.start = pos;
    span.length = read_length(data, pos);
    span.text = pos;
    if (i == column) return span;
    pos += span.length;
  }
  return {};
}

std::string_view PackedCells::get(std::size_t column) const {
  Span span = locate(column);
  return span.start == std::string::npos ? std::string_view() : view().substr(span.text, span.length);
}

void PackedCells::set(std::size_t column, std::string_view text) {
  std::string prefix;  // short: in the string's own storage, no allocation
  append_length(prefix, text.size());
  const Span span = locate(column);
  // length_size never shrinks as a length grows, so equal encoded sizes mean equal lengths, and
  // the prefix written below is the same bytes already there.
  if (span.start != std::string::npos &&
      span.text + span.length - span.start == prefix.size() + text.size()) {
    // The same size: written over in place (memmove: `text` may be a cell of this row itself).
    std::memmove(data_.get() + span.start + prefix.size(), text.data(), text.size());
    std::memcpy(data_.get() + span.start, prefix.data(), prefix.size());
    return;
  }
  // The row made again around the new cell (`text` is copied before the old buffer goes).
  std::string row;
  const std::string_view old = view();
  if (span.start != std::string::npos) {
    row.reserve(size_ - (span.text + span.length - span.start) + prefix.size() + text.size());
    row.append(old.substr(0, span.start))
        .append(prefix)
        .append(text)
        .append(old.substr(span.text + span.length));
  } else {
    row.assign(old);
    // A column past the end first gets one empty cell for each missing one: a row of 2 cells set
    // at column 4 gains zero-length cells 2 and 3.
    for (std::size_t present = size(); present < column; ++present) append_length(row, 0);
    row.append(prefix).append(text);
  }
  assign(row);
}

void PackedCells::set_from(std::size_t first, std::span<const std::string_view> texts) {
  if (texts.empty()) return;
  if (first > 0 && size() < first) set(first - 1, {});  // rare: a row shorter than `first` cells
  const std::string_view old = view();
  // After the padding above the row has at least `first` cells; when it has exactly `first`, `at`
  // is npos and all its bytes are kept.
  const Span at = locate(first);
  const std::size_t kept =
      at.start == std::string::npos ? old.size() : at.start;  // the cells before, as they are
  // The cells past the replaced ones keep their bytes as they are; none there means the new cells
  // end the row.
  const Span after = locate(first + texts.size());
  const std::string_view tail =
      after.start == std::string::npos ? std::string_view() : old.substr(after.start);
  std::size_t total = kept + tail.size();
  for (std::string_view text : texts) total += length_size(text.size()) + text.size();
  auto data = std::make_unique_for_overwrite<char[]>(total);
  std::memcpy(data.get(), old.data(), kept);
  char* out = data.get() + kept;
  for (std::string_view text : texts) {  // copied before the old buffer goes: a text may lie in it
    out = put_length(out, text.size());
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    out += text.size();
  }
  if (!tail.empty()) std::memcpy(out, tail.data(), tail.size());
  data_ = std::move(data);
  size_ = total;
}

std::size_t PackedCells::size() const {
  const std::string_view data = view();
  std::size_t count = 0;
  // Each step skips a prefix, which read_length consumes, and then the text it announces.
  for (std::size_t pos = 0; pos < data.size(); ++count) pos += read_length(data, pos);
  return count;
}

}  // namespace yanzhou
