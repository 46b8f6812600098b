#include "tables/packed_cells.h"

#include <cstdint>

namespace yanzhou {
namespace {

void append_length(std::string& out, std::size_t length) {
  while (length >= 0x80) {
    out.push_back(static_cast<char>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<char>(length));
}

std::size_t read_length(const std::string& data, std::size_t& pos) {
  std::size_t length = 0;
  for (int shift = 0; pos < data.size(); shift += 7) {
    auto byte = static_cast<unsigned char>(data[pos++]);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return length;
}

}  // namespace

PackedCells::PackedCells(const std::vector<std::string>& cells) {
  std::size_t total = 0;
  for (const std::string& cell : cells) total += cell.size() + 2;
  data_.reserve(total);
  for (const std::string& cell : cells) {
    append_length(data_, cell.size());
    data_ += cell;
  }
}

PackedCells::PackedCells(std::span<const std::string_view> cells) {
  std::size_t total = 0;
  for (std::string_view cell : cells) total += cell.size() + 2;
  data_.reserve(total);
  for (std::string_view cell : cells) {
    append_length(data_, cell.size());
    data_ += cell;
  }
}

PackedCells::Span PackedCells::locate(std::size_t column) const {
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < data_.size(); ++i) {
    Span span;
    span.start = pos;
    span.length = read_length(data_, pos);
    span.text = pos;
    if (i == column) return span;
    pos += span.length;
  }
  return {};
}

std::string_view PackedCells::get(std::size_t column) const {
  Span span = locate(column);
  return span.start == std::string::npos ? std::string_view()
                                         : std::string_view(data_).substr(span.text, span.length);
}

void PackedCells::set(std::size_t column, std::string_view text) {
  Span span = locate(column);
  if (span.start != std::string::npos) {
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(data_.data());
    const bool inside = at >= begin && at < begin + data_.size();
    if (inside) {  // a cell of this row itself: copied before the buffer moves
      set(column, std::string(text));
      return;
    }
    std::string prefix;  // short: in the string's own storage, no allocation
    append_length(prefix, text.size());
    const std::size_t old_size = span.text + span.length - span.start;
    const std::size_t new_size = prefix.size() + text.size();
    if (new_size != old_size) data_.replace(span.start, old_size, new_size, '\0');
    data_.replace(span.start, prefix.size(), prefix);
    data_.replace(span.start + prefix.size(), text.size(), text);
    return;
  }
  for (std::size_t present = size(); present < column; ++present) append_length(data_, 0);
  append_length(data_, text.size());
  data_ += text;
}

std::size_t PackedCells::size() const {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < data_.size(); ++count) pos += read_length(data_, pos);
  return count;
}

}  // namespace yanzhou
