/*
 * Flags a reply as risk control when any one of the eight fixed signs appears anywhere in its
 * text, matched exactly as written.
 */
#include "collectors/risk_control.h"

#include <array>

namespace yanzhou {

bool is_risk_control_reply(std::string_view reply) {
  static constexpr std::array<std::string_view, 8> kSigns = {
      "过于频繁",    "访问受限", "滑块", "验证码", "x5secdata", "punish?", "FAIL_SYS_USER_VALIDATE",
      "RGV587_ERROR"};
  for (std::string_view sign : kSigns) {
    if (reply.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace yanzhou
