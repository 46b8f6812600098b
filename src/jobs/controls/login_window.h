#pragma once
// LoginWindow: the Business Advisor login, a window of its own.

#include "jobs/control.h"

namespace yanzhou::controls::login {

inline constexpr Control kBrowser{"超文本浏览框1"};
inline constexpr Control kConfirmButton{"按钮1"};

inline constexpr Control kAll[] = {kBrowser, kConfirmButton};

}  // namespace yanzhou::controls::login
