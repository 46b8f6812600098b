#pragma once
// The services' risk control: a reply that asks for a slider or captcha check, or refuses an account
// that operates too often. A run that meets one pauses instead of burning through its keyword list.

#include <string_view>

namespace yanzhou {

bool is_risk_control_reply(std::string_view reply);

}  // namespace yanzhou
