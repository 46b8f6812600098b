#pragma once
// The reply shapes a real service may send, by name, as settings for SimClient::configure. Every reader
// must give the same rows under each of them as under "plain".

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace yanzhou::testing {

struct NamedReplyShape {
  std::string name;       // usable as a test name: letters and underscores
  nlohmann::json config;  // {"reply_shape": {...}}, to pass to SimClient::configure
};

// "plain" first, then each variation alone, then all of them at once. The ad login's user info keeps
// its plain shape in all of them.
inline std::vector<NamedReplyShape> reply_shapes() {
  auto shape = [](std::string name, nlohmann::json flags) {
    return NamedReplyShape{std::move(name), nlohmann::json{{"reply_shape", std::move(flags)}}};
  };
  return {shape("plain", nlohmann::json::object()),
          shape("shuffled_keys", {{"shuffle_keys", true}}),
          shape("pretty", {{"pretty", true}}),
          shape("unicode_escapes", {{"unicode_escapes", true}}),
          shape("numbers_as_strings", {{"numbers_as_strings", true}}),
          shape("extra_keys", {{"extra_keys", true}}),
          shape("all_at_once", {{"shuffle_keys", true},
                                {"pretty", true},
                                {"unicode_escapes", true},
                                {"numbers_as_strings", true},
                                {"extra_keys", true}})};
}

}  // namespace yanzhou::testing
