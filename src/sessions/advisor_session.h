#pragma once
// Confirming the Business Advisor login the user made in the login window: the browser store's cookies
// fetch the portal home page, whose user id proves the login and whose token the market requests carry.

#include "jobs/window_model.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "web/cookie_store.h"

namespace yanzhou {

// Shows "登录成功" or "登录失败 请重新登录" (nothing when `quiet`: a kept login confirmed at a window's
// start); on success the login button reads "登录成功" and the caller closes the login window. Returns
// whether the login was confirmed.
bool confirm_advisor_login(WindowModel& window, const CookieStore& store, SessionTexts& session,
                           const ServiceConfig& config, bool quiet = false);

}  // namespace yanzhou
