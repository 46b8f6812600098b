#pragma once
// Query and form parameters as the services read them: split at "&", name and value at the first "="
// (so a value may hold further "="), percent escapes and "+" decoded; the first of a repeated name counts.

#include <map>
#include <string>
#include <string_view>

namespace yanzhou::sim {

class Params {
 public:
  Params() = default;
  explicit Params(std::string_view text);
  // The query of a request target ("/path?a=1&b=2").
  static Params of_target(std::string_view target);

  bool has(const std::string& name) const { return values_.contains(name); }
  std::string get(const std::string& name) const;

 private:
  std::map<std::string, std::string> values_;
};

std::string percent_decode(std::string_view text);

}  // namespace yanzhou::sim
