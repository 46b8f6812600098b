#pragma once
// Confirming the advertising-platform login the seller made in the browser of the page "登陆直通车": the
// platform's user info, asked with the browser store's cookies, gives the token every report request
// carries.

#include <string>
#include <string_view>

#include "jobs/window_model.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "web/cookie_store.h"

namespace yanzhou {

// The captions of 直通车登陆按钮: not confirmed yet, logged in, and the login expired.
inline constexpr const char* kAdNotConfirmed = "登录成功点我";
inline constexpr const char* kAdLoggedIn = "已登录直通车 点击可刷新登陆";
inline constexpr const char* kAdExpired = "登陆成功点我";

std::string ad_login_address(const ServiceConfig& config);

// The token of the login user info (read as JSON, wherever its object keeps the key "token"); empty when
// the reply holds none.
std::string login_token(std::string_view user_info);
// The seller's nick in the same reply (key "nickName"), the account the ad platform's figures belong to.
std::string login_nick(std::string_view user_info);

// The click of 直通车登陆按钮. Logged in: the browser loads the login page again, nothing else. Otherwise
// the user info request (the cookies its reply sets merged into ad_cookie and kept in the store as set)
// gives ad_token;
// without a token or cookies the seller reads "登录失败 请检查", else "登录成功 " and the caption says
// logged in. With `quiet` (a kept login confirmed at a window's start) nothing is shown but the caption.
// Returns whether the login is confirmed now.
bool confirm_ad_login(WindowModel& window, CookieStore& store, SessionTexts& session,
                      const ServiceConfig& config, bool quiet = false);

}  // namespace yanzhou
