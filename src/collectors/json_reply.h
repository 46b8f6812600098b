#pragma once
// A service's reply read by its structure: one JSON value, whose records are the objects that hold a
// marker key wherever they sit (a list under "data", a nested result, a bare top-level array). A field's
// value is the text of its key within that record only: strings unescaped, numbers as written. Key order,
// white space, line breaks, escapes and keys the program does not know change nothing.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

struct RecordField {
  std::string_view key;
  bool any_key_ending_in = false;  // the first key of the record that ends in `key` counts (the
                                   // impression share comes as "impressionRate" and the like)
};

// One value per field; nothing where the record lacks the key or holds null, an object or a list there.
using RecordValues = std::vector<std::optional<std::string>>;

// What the top-level object says of itself, for a reply without records: the service's refusals and
// not-logged-in answers come as such objects.
struct ReplyHead {
  std::string code;              // "code" as written (a string unescaped, a number as written)
  std::string message;           // "message", else "msg"
  std::string url;               // "url": where a refusal sends the browser
  bool session_expired = false;  // a "ret" entry FAIL_SYS_SESSION_EXPIRED
  bool risk_flag = false;  // "rgv587_flag", or a "ret" entry of the risk control (FAIL_SYS_USER_VALIDATE,
                           // RGV587_ERROR)
};

struct JsonReply {
  bool is_json = false;               // the whole text is one JSON value (after optional white space)
  std::vector<RecordValues> records;  // in the order their objects open
  ReplyHead head;
};

// The records read of one reply at most: a real reply has a few hundred, and a crafted one of tens of
// megabytes would otherwise cost gigabytes.
constexpr std::size_t kMaxReplyRecords = 100000;

// Reads `text` (UTF-8; invalid bytes are replaced first) as JSON. A record is an object with the key
// `marker` (exact, after unescaping); a field's value is that of the first key that names it.
JsonReply read_json_reply(std::string_view text, std::string_view marker,
                          std::span<const RecordField> fields);

}  // namespace yanzhou
