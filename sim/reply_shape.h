#pragma once
// How the simulated services write their JSON replies. Nothing fixes the key order, the white space, the
// escapes or the set of keys of a real service's reply; a reply shape lets tests ask for each variation
// while the records keep the same words and figures.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace yanzhou::sim {

struct ReplyShape {
  bool shuffle_keys = false;        // every object's keys in an order drawn from the seed and its content
  bool pretty = false;              // line breaks, two-space indentation, a final line break
  bool unicode_escapes = false;     // non-ASCII as \uXXXX (surrogate pairs beyond the BMP), "/" as "\/"
  bool numbers_as_strings = false;  // every number inside a record written as a string ("123")
  bool extra_keys = false;          // unknown keys in every record, some containing the marker, some nested
  bool user_info = false;           // the ad login's user info takes the shape too (the others always do)

  bool plain() const {
    return !shuffle_keys && !pretty && !unicode_escapes && !numbers_as_strings && !extra_keys;
  }
  bool operator==(const ReplyShape&) const = default;
};

// Reads {"shuffle_keys": true, "pretty": true, ...}; a name it does not know is refused, so that a
// misspelt setting cannot pass for the plain shape.
ReplyShape reply_shape_from_json(const nlohmann::json& settings);

// What one reply kind writes whatever the shape: the key that makes an object a record, and whether the
// service writes "/" as "\/" (the ad platform does, the market service does not).
struct ReplyDialect {
  std::string marker;
  bool escapes_slash = false;
};

// Writes `reply` in `shape`. The plain shape is compact, in insertion order, non-ASCII as UTF-8.
// Floating-point numbers are written with four decimals, as the market service writes its rates.
std::string write_reply(nlohmann::ordered_json reply, const ReplyDialect& dialect, const ReplyShape& shape,
                        std::uint64_t seed);

}  // namespace yanzhou::sim
