#include "sim/reply_shape.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/deterministic.h"

namespace yanzhou::sim {
namespace {

using Json = nlohmann::ordered_json;

struct Style {
  bool ascii = false;
  bool escape_slash = false;
  bool pretty = false;
};

std::string number_text(const Json& value) {
  if (value.is_number_float()) {
    char text[64];
    // Floats always carry four decimals: 0.0123456 is written 0.0123, and a float 5 is written
    // 5.0000.
    std::snprintf(text, sizeof text, "%.4f", value.get<double>());
    return text;
  }
  // Unsigned values are read as unsigned, so values above the int64 range are written in full.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  return std::to_string(value.get<std::int64_t>());
}

void append_escape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
}

// The code point of the UTF-8 sequence at `at` and its length; a byte that starts no valid sequence
// reads as U+FFFD, so that an escaped reply is always valid JSON.
unsigned decode_utf8(std::string_view text, std::size_t at, std::size_t& length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned lead = byte(at);
  // Lead bytes 0xC0 and 0xC1, and those above 0xF4, are rejected, since they can start only
  // overlong or out-of-range sequences.
  std::size_t need = lead >= 0xC2 && lead <= 0xDF   ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : 0;
  length = 1;
  // A sequence cut off by the end of the text is invalid too. On failure only the lead byte is
  // consumed, so the next byte is examined afresh.
  if (need == 0 || at + need >= text.size()) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two-, three- or
  // four-byte sequences. E4 B8 AD gives 0x04, then 0x138, then 0x4E2D.
  unsigned code = lead & (0x3F >> need);
  for (std::size_t i = 1; i <= need; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values above U+10FFFF and UTF-16 surrogates.
  if (code < kLeast[need] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
  length = need + 1;
  return code;
}

void write_string(std::string& out, std::string_view text, const Style& style) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // Without the ASCII style, non-ASCII bytes fall to the default branch and pass through
    // unchanged.
    if (c >= 0x80 && style.ascii) {
      std::size_t length = 1;
      unsigned code = decode_utf8(text, i, length);
      i += length;
      if (code >= 0x10000) {
        code -= 0x10000;
        append_escape(out, 0xD800 + (code >> 10));
        append_escape(out, 0xDC00 + (code & 0x3FF));
      } else {
        append_escape(out, code);
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += style.escape_slash ? "\\/" : "/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          append_escape(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void new_line(std::string& out, const Style& style, int depth) {
  if (!style.pretty) return;
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write_value(std::string& out, const Json& value, const Style& style, int depth) {
  switch (value.type()) {
    case Json::value_t::object:
    case Json::value_t::array: {
      const bool object = value.is_object();
      // Empty objects and arrays stay on one line even in pretty style.
      if (value.empty()) {
        out += object ? "{}" : "[]";
        return;
      }
      out += object ? '{' : '[';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        // In pretty style each member starts a new line indented two spaces per level, and the
        // closing bracket goes back to the parent's level.
        new_line(out, style, depth + 1);
        if (object) {
          write_string(out, it.key(), style);
          out += style.pretty ? ": " : ":";
        }
        write_value(out, it.value(), style, depth + 1);
      }
      new_line(out, style, depth);
      out += object ? '}' : ']';
      return;
    }
    case Json::value_t::string:
      write_string(out, value.get_ref<const std::string&>(), style);
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      out += number_text(value);
      return;
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  // Binary and discarded values have no JSON text.
  throw std::logic_error("a reply holds only JSON values");
}

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

class Shaper {
 public:
  Shaper(const ReplyDialect& dialect, const ReplyShape& shape, std::uint64_t seed)
      : dialect_(dialect), shape_(shape), seed_(seed) {}

  void apply(Json& value, bool in_record) const {
    if (value.is_object()) {
      // An object is a record when it holds the marker key; an empty marker marks nothing.
      const bool record = !dialect_.marker.empty() && value.contains(dialect_.marker);
      // Drawn from the object's own plain text, so a record is shaped the same way in every run.
      std::uint64_t hash = shape_.shuffle_keys || (record && shape_.extra_keys) ? content_hash(value) : 0;
      if (record && shape_.extra_keys) add_extra_keys(value, hash);
      // Children are shaped before the parent's keys are shuffled. in_record carries down, so
      // numbers nested anywhere inside a record, the extra keys included, can become strings,
      // while envelope numbers such as code stay numbers.
      for (Json& member : value) apply(member, in_record || record);
      if (shape_.shuffle_keys) shuffle_keys(value, hash);
    } else if (value.is_array()) {
      for (Json& item : value) apply(item, in_record);
    } else if (in_record && shape_.numbers_as_strings && value.is_number()) {
      // Example: a float 0.0514 becomes "0.0514" and an integer 812 becomes "812".
      value = number_text(value);
    }
  }

 private:
  std::uint64_t content_hash(const Json& value) const {
    std::string text;
    // Compact style, so the hash does not depend on the shape's own formatting.
    write_value(text, value, Style{}, 0);
    return hash_text(text, seed_);
  }

  // Keys a reader must pass over: some begin or end with the marker, one differs from it only in case,
  // one holds quotes, a backslash and a slash, and two hold nested objects and arrays. The texts beside
  // the marker differ from its value, so that a reader which takes one for it gives other rows.
  void add_extra_keys(Json& record, std::uint64_t hash) const {
    const std::string& marker = dialect_.marker;
    const Json& mark = record.at(marker);
    std::string mark_text = mark.is_string()   ? mark.get<std::string>()
                            : mark.is_number() ? number_text(mark)
                                               : "";
    Generator g(hash);
    // The draws come from the record's hash, so two runs with one seed add the same values.
    record[marker + "Count"] = g.between(1, 99999);
    record[marker + "Code"] = std::to_string(g.between(100000, 999999));
    record["hot" + capitalized(marker)] = mark_text + "同款";
    record["bid" + marker] = "热卖" + mark_text;
    record[marker + "Note"] = "含\"引号\"、反斜杠\\与 a/b";
    Json trend = Json::array();
    for (int day = 1; day <= 3; ++day)
      trend.push_back({{"day", day}, {marker + "Index", g.between(0, 5000)}});
    record[marker + "Trend"] = std::move(trend);
    record["meta"] = {
        {"source", "sim"}, {"tags", Json::array({"新品", "热卖"})}, {"verified", false}, {"parent", nullptr}};
  }

  // A shuffle that happens to keep the order is rotated, so that every object of two or more keys moves.
  void shuffle_keys(Json& object, std::uint64_t hash) const {
    std::vector<std::pair<std::string, Json>> members;
    for (auto it = object.begin(); it != object.end(); ++it)
      members.emplace_back(it.key(), std::move(it.value()));
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    Generator g(hash_text("shuffle", hash));
    // A Fisher–Yates shuffle, drawn from a generator seeded apart from the one that fills the
    // extra keys.
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[g.next() % i]);
    // Example: three keys left in the order 0, 1, 2 become 1, 2, 0.
    if (order.size() > 1 && std::is_sorted(order.begin(), order.end()))
      std::rotate(order.begin(), order.begin() + 1, order.end());
    Json shuffled = Json::object();
    // The object is rebuilt because an ordered_json object keeps its insertion order.
    for (std::size_t i : order) shuffled[members[i].first] = std::move(members[i].second);
    object = std::move(shuffled);
  }

  const ReplyDialect& dialect_;
  const ReplyShape& shape_;
  std::uint64_t seed_;
};

}  // namespace

ReplyShape reply_shape_from_json(const nlohmann::json& settings) {
  if (!settings.is_object()) throw std::invalid_argument("reply_shape is a JSON object");
  static const std::pair<const char*, bool ReplyShape::*> kFlags[] = {
      {"shuffle_keys", &ReplyShape::shuffle_keys},
      {"pretty", &ReplyShape::pretty},
      {"unicode_escapes", &ReplyShape::unicode_escapes},
      {"numbers_as_strings", &ReplyShape::numbers_as_strings},
      {"extra_keys", &ReplyShape::extra_keys},
      {"user_info", &ReplyShape::user_info}};
  ReplyShape shape;
  for (const auto& item : settings.items()) {
    const std::string& name = item.key();
    const nlohmann::json& value = item.value();
    auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                             [&name](const auto& entry) { return name == entry.first; });
    // Unknown names are refused. A flag whose value is not a boolean makes get throw nlohmann's
    // type_error, and flags that are not given keep ReplyShape's defaults.
    if (flag == std::end(kFlags)) throw std::invalid_argument("unknown reply_shape setting " + name);
    shape.*(flag->second) = value.get<bool>();
  }
  return shape;
}

std::string write_reply(nlohmann::ordered_json reply, const ReplyDialect& dialect, const ReplyShape& shape,
                        std::uint64_t seed) {
  // A plain shape skips shaping. The reply is taken by value, so the caller's JSON is never
  // changed.
  if (!shape.plain()) Shaper(dialect, shape, seed).apply(reply, false);
  // Unicode escapes also turn on slash escapes, whatever the dialect says.
  Style style{shape.unicode_escapes, dialect.escapes_slash || shape.unicode_escapes, shape.pretty};
  std::string out;
  write_value(out, reply, style, 0);
  // A pretty reply ends with a newline; a compact one does not.
  if (shape.pretty) out += '\n';
  return out;
}

}  // namespace yanzhou::sim
