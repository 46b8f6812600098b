/*
 * Parses query and form text into a map from names to values. The constructor splits the text into
 * pairs and decodes both halves with percent_decode. of_target takes what follows the "?" of a
 * request target, and get answers an empty string for an absent name.
 */
#include "sim/params.h"

namespace yanzhou::sim {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the %, and otherwise the % is kept as it is: "a%2Bb+c"
    // gives "a+b c", while "50%" stays "50%".
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

Params::Params(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('&');
    std::string_view pair = text.substr(0, end);
    std::size_t eq = pair.find('=');
    std::string name = percent_decode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : percent_decode(pair.substr(eq + 1));
    // try_emplace keeps the first value of a repeated name; a pair with an empty name, as in
    // "&=x", is dropped.
    if (!name.empty()) values_.try_emplace(std::move(name), std::move(value));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

Params Params::of_target(std::string_view target) {
  std::size_t question = target.find('?');
  return question == std::string_view::npos ? Params() : Params(target.substr(question + 1));
}

std::string Params::get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

}  // namespace yanzhou::sim
