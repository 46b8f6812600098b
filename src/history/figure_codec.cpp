/*
 * Packs a record's cells into bytes and reads them back. number_figure parses a cell into digits,
 * places and a percent sign, and number_text rebuilds exactly the same text from them.
 * encode_figures writes one head byte per cell, followed by a varint holding either the zigzagged
 * digits or the interned text's id. decode_figures walks a blob head by head and refuses any byte
 * the encoder could not have written.
 */
#include "history/figure_codec.h"

#include <cmath>

namespace yanzhou {

namespace {

constexpr int kMaxPlaces = 7;
// Eighteen decimal digits stay below 10^18, under the int64 limit of about 9.2·10^18, so the digit
// loop in number_figure cannot overflow.
constexpr int kMaxDigits = 18;  // fits an int64 with room to spare

// The first byte of a cell: its kind in bits 0-1, the percent sign in bit 2, the places in bits 3-5.
constexpr unsigned kKindBits = 0x3, kPercentBit = 0x4, kPlacesShift = 3;

// Little-endian base 128: each byte carries seven bits, and every byte but the last has its high
// bit set. For example, 250 is written as 0xFA 0x01.
void append_varint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

bool read_varint(std::string_view& in, std::uint64_t& value) {
  value = 0;
  // At most ten bytes are read, with shifts from 0 to 63. If the blob ends, or the tenth byte
  // still asks to continue, the result is false.
  for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Maps small magnitudes of either sign to small codes, so they take few varint bytes: 0→0, -1→1,
// 1→2, -350→699.
std::uint64_t zigzag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
std::int64_t unzigzag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<NumberFigure> number_figure(std::string_view cell) {
  NumberFigure figure;
  bool negative = false;
  if (!cell.empty() && cell.back() == '%') figure.percent = true, cell.remove_suffix(1);
  if (!cell.empty() && cell.front() == '-') negative = true, cell.remove_prefix(1);
  const std::size_t point = cell.find('.');
  const std::string_view whole = cell.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : cell.substr(point + 1);
  // Refuses an empty whole part (".5", "%", "") and a leading zero ("007"), but lets "0" and
  // "0.05" through. Together with the places and digit limits, this makes number_text give back
  // the very cell that was parsed.
  if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return std::nullopt;
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > kMaxPlaces))
    return std::nullopt;
  if (whole.size() + fraction.size() > kMaxDigits) return std::nullopt;
  std::int64_t digits = 0;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (!is_digit(c)) return std::nullopt;
      digits = digits * 10 + (c - '0');
    }
  }
  if (negative && digits == 0) return std::nullopt;  // "-0" stays a text
  figure.digits = negative ? -digits : digits;
  figure.places = static_cast<int>(fraction.size());
  return figure;
}

std::string number_text(const NumberFigure& figure) {
  std::string digits = std::to_string(figure.digits < 0 ? -figure.digits : figure.digits);
  if (figure.places > 0) {
    if (digits.size() <= static_cast<std::size_t>(figure.places))
      digits.insert(0, static_cast<std::size_t>(figure.places) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(figure.places), 1, '.');
  }
  if (figure.digits < 0) digits.insert(0, 1, '-');
  if (figure.percent) digits.push_back('%');
  return digits;
}

double number_value(const NumberFigure& figure) {
  return static_cast<double>(figure.digits) / std::pow(10.0, figure.places);
}

void encode_figures(std::span<const std::string_view> cells,
                    const std::function<std::uint64_t(std::string_view)>& intern, std::string& out) {
  for (std::string_view cell : cells) {
    if (cell.empty()) {
      out.push_back(static_cast<char>(StoredFigure::Kind::empty));
    } else if (const std::optional<NumberFigure> number = number_figure(cell)) {
      // "12.5%" gives kind 1, the percent bit 4 and places 1<<3, so the head byte is 13, followed
      // by zigzag(125)=250 written as 0xFA 0x01.
      out.push_back(static_cast<char>(static_cast<unsigned>(StoredFigure::Kind::number) |
                                      (number->percent ? kPercentBit : 0u) |
                                      (static_cast<unsigned>(number->places) << kPlacesShift)));
      append_varint(out, zigzag(number->digits));
    } else {
      out.push_back(static_cast<char>(StoredFigure::Kind::text));
      append_varint(out, intern(cell));
    }
  }
}

std::optional<std::vector<StoredFigure>> decode_figures(std::string_view blob) {
  std::vector<StoredFigure> figures;
  while (!blob.empty()) {
    const auto head = static_cast<unsigned char>(blob.front());
    blob.remove_prefix(1);
    StoredFigure& figure = figures.emplace_back();
    std::uint64_t value = 0;
    switch (head & kKindBits) {
      case static_cast<unsigned>(StoredFigure::Kind::empty):
        // An empty cell is always the single byte 0, so any other bit set with this kind marks a
        // blob not written by encode_figures.
        if (head != 0) return std::nullopt;
        break;
      case static_cast<unsigned>(StoredFigure::Kind::number):
        if (!read_varint(blob, value)) return std::nullopt;
        figure.kind = StoredFigure::Kind::number;
        figure.number.digits = unzigzag(value);
        figure.number.percent = head & kPercentBit;
        // head >> kPlacesShift takes bits 3 to 7, so a set bit 6 or 7 makes places exceed 7 and
        // the blob is refused.
        figure.number.places = static_cast<int>(head >> kPlacesShift);
        if (figure.number.places > kMaxPlaces) return std::nullopt;
        break;
      case static_cast<unsigned>(StoredFigure::Kind::text):
        if (head != static_cast<unsigned>(StoredFigure::Kind::text) || !read_varint(blob, value))
          return std::nullopt;
        figure.kind = StoredFigure::Kind::text;
        figure.text_id = value;
        break;
      default:
        return std::nullopt;
    }
  }
  return figures;
}

}  // namespace yanzhou
