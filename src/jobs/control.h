#pragma once
// A control of the window model, by name. A Control is made only from the named constants of
// jobs/controls/, one header per page, so a misspelt name does not compile where the logic addresses the
// window; the window port checks at run time that a name belongs to a real control (window_port_rules.h).

#include <compare>
#include <string>
#include <string_view>

namespace yanzhou {

class Control {
 public:
  explicit constexpr Control(std::string_view name) : name_(name) {}
  constexpr std::string_view name() const { return name_; }
  std::string str() const { return std::string(name_); }
  friend constexpr bool operator==(Control a, Control b) { return a.name_ == b.name_; }
  friend constexpr auto operator<=>(Control a, Control b) { return a.name_ <=> b.name_; }

 private:
  std::string_view name_;
};

}  // namespace yanzhou
