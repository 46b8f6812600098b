#include "collectors/json_reply.h"

#include <simdjson.h>

#include <algorithm>
#include <utility>

#include "base/utf8.h"

namespace yanzhou {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Deeper than any reply of the services; a crafted one stops here instead of deep in the stack.
constexpr int kMaxDepth = 128;

std::string_view trim_json_space(std::string_view token) {
  while (!token.empty() &&
         (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
    token.remove_suffix(1);
  return token;
}

bool digits(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at > from;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (!digits(text, at)) {
    return false;
  }
  if (at < text.size() && text[at] == '.' && !digits(text, ++at)) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits(text, at)) return false;
  }
  return at == text.size();
}

bool is_risk_entry(std::string_view entry) {
  return entry.starts_with("FAIL_SYS_USER_VALIDATE") || entry.starts_with("RGV587_ERROR");
}

bool names(const RecordField& field, std::string_view key) {
  return field.any_key_ending_in ? key.ends_with(field.key) : key == field.key;
}

// One pass over the whole value: every scalar is checked as it is read, so a reply that walks to its end
// without an error is valid JSON.
class Walker {
 public:
  Walker(std::string_view marker, std::span<const RecordField> fields, JsonReply& reply)
      : marker_(marker), fields_(fields), reply_(reply) {}

  error_code walk_document(od::document& document) {
    od::json_type type;
    if (auto error = document.type().get(type)) return error;
    if (type == od::json_type::object) {  // the document's own getters check the root's brackets
      od::object object;
      if (auto error = document.get_object().get(object)) return error;
      return walk_object(object, 0);
    }
    if (type == od::json_type::array) {
      od::array array;
      if (auto error = document.get_array().get(array)) return error;
      return walk_items(array, 0);
    }
    if (type == od::json_type::number) {  // a bare scalar is JSON without records
      double number;
      return document.get_double().get(number);
    }
    std::optional<std::string> ignored;
    return scalar(document, type, ignored);
  }

  // Records in the order their objects opened (an inner record is finished before the one around it).
  void finish() {
    if (!std::is_sorted(opened_.begin(), opened_.end())) {
      std::vector<std::size_t> order(opened_.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return opened_[a] < opened_[b]; });
      std::vector<RecordValues> sorted;
      sorted.reserve(order.size());
      for (std::size_t i : order) sorted.push_back(std::move(reply_.records[i]));
      reply_.records = std::move(sorted);
    }
  }

 private:
  // A scalar's text: a string unescaped, a number or true/false as written; nothing for null.
  template <class Value>
  static error_code scalar(Value& value, od::json_type type, std::optional<std::string>& out) {
    switch (type) {
      case od::json_type::string: {
        std::string_view text;
        if (auto error = value.get_string().get(text)) return error;
        out = std::string(text);
        return simdjson::SUCCESS;
      }
      case od::json_type::number: {
        // Kept as written; checked against the grammar instead of converted, which costs more.
        std::string_view raw = trim_json_space(value.raw_json_token());
        if (!is_json_number(raw)) return simdjson::NUMBER_ERROR;
        out = std::string(raw);
        return simdjson::SUCCESS;
      }
      case od::json_type::boolean: {
        bool flag;
        if (auto error = value.get_bool().get(flag)) return error;
        out = flag ? "true" : "false";
        return simdjson::SUCCESS;
      }
      default: {
        bool null;
        if (auto error = value.is_null().get(null)) return error;
        return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
      }
    }
  }

  error_code walk_items(od::array& array, int depth) {
    for (auto element : array) {
      od::value item;
      if (auto error = std::move(element).get(item)) return error;
      if (auto error = walk(item, depth + 1)) return error;
    }
    return simdjson::SUCCESS;
  }

  error_code walk(od::value& value, int depth) {
    if (depth > kMaxDepth) return simdjson::DEPTH_ERROR;
    od::json_type type;
    if (auto error = value.type().get(type)) return error;
    if (type == od::json_type::object) {
      od::object object;
      if (auto error = value.get_object().get(object)) return error;
      return walk_object(object, depth);
    }
    if (type == od::json_type::array) {
      od::array array;
      if (auto error = value.get_array().get(array)) return error;
      return walk_items(array, depth);
    }
    std::optional<std::string> ignored;
    return scalar(value, type, ignored);
  }

  error_code walk_object(od::object& object, int depth) {
    const std::size_t opened = objects_++;
    RecordValues values(fields_.size());
    std::vector<char> seen(fields_.size());  // a key met once more does not replace the first
    bool record = false;
    const bool top = depth == 0;
    for (auto member : object) {
      od::field field;
      if (auto error = std::move(member).get(field)) return error;
      std::string_view key;
      if (auto error = field.unescaped_key().get(key)) return error;
      od::value value = field.value();
      od::json_type type;
      if (auto error = value.type().get(type)) return error;
      if (key == marker_) record = true;
      if (type == od::json_type::object || type == od::json_type::array) {
        for (std::size_t f = 0; f < fields_.size(); ++f) seen[f] = seen[f] || names(fields_[f], key);
        if (top && key == "ret" && type == od::json_type::array) {
          if (auto error = read_ret(value, depth)) return error;
          continue;
        }
        if (auto error = walk(value, depth + 1)) return error;
        continue;
      }
      std::optional<std::string> text;
      if (auto error = scalar(value, type, text)) return error;
      if (top) note_head(key, text);
      for (std::size_t f = 0; f < fields_.size(); ++f) {
        if (seen[f] || !names(fields_[f], key)) continue;
        seen[f] = true;
        values[f] = std::move(text);
        break;
      }
    }
    if (record && reply_.records.size() < kMaxReplyRecords) {
      reply_.records.push_back(std::move(values));
      opened_.push_back(opened);
    }
    return simdjson::SUCCESS;
  }

  // The top-level "ret" list: its texts may name the risk control; anything else in it is walked.
  error_code read_ret(od::value& value, int depth) {
    od::array array;
    if (auto error = value.get_array().get(array)) return error;
    for (auto element : array) {
      od::value item;
      if (auto error = std::move(element).get(item)) return error;
      od::json_type type;
      if (auto error = item.type().get(type)) return error;
      if (type != od::json_type::string) {
        if (auto error = walk(item, depth + 1)) return error;
        continue;
      }
      std::string_view text;
      if (auto error = item.get_string().get(text)) return error;
      if (is_risk_entry(text)) reply_.head.risk_flag = true;
      if (text.starts_with("FAIL_SYS_SESSION_EXPIRED")) reply_.head.session_expired = true;
    }
    return simdjson::SUCCESS;
  }

  void note_head(std::string_view key, const std::optional<std::string>& text) {
    ReplyHead& head = reply_.head;
    if (key == "rgv587_flag") head.risk_flag = true;
    if (!text) return;
    if (key == "code") head.code = *text;
    if (key == "message" || (key == "msg" && head.message.empty())) head.message = *text;
    if (key == "url") head.url = *text;
  }

  std::string_view marker_;
  std::span<const RecordField> fields_;
  JsonReply& reply_;
  std::size_t objects_ = 0;
  std::vector<std::size_t> opened_;  // for each record, its object's number in opening order
};

}  // namespace

JsonReply read_json_reply(std::string_view text, std::string_view marker,
                          std::span<const RecordField> fields) {
  JsonReply reply;
  simdjson::padded_string padded(text);
  od::parser parser;
  od::document document;
  error_code iterated = parser.iterate(padded).get(document);
  if (iterated == simdjson::UTF8_ERROR) {  // invalid bytes are replaced, as everywhere text comes in
    padded = simdjson::padded_string(to_valid_utf8(text));
    iterated = parser.iterate(padded).get(document);
  }
  if (iterated) return reply;
  Walker walker(marker, fields, reply);
  // Nothing may follow the value: the location past its end is outside the document.
  const char* rest = nullptr;
  if (walker.walk_document(document) || document.current_location().get(rest) == simdjson::SUCCESS) {
    return JsonReply{};
  }
  walker.finish();
  reply.is_json = true;
  return reply;
}

}  // namespace yanzhou
