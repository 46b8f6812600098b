#pragma once
// 地域透视: for each keyword, its figures by province, one row per province in 地域列表框. Each run starts
// from an empty table; it pauses after each keyword as 组合框15 says.

#include <span>
#include <string>

#include "collectors/json_reply.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "web/cookie_store.h"

namespace yanzhou {

class KeywordHistory;

// With a history, every row the run adds is recorded there too.
void start_area_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                          CookieStore& cookies, SessionTexts& session, KeywordHistory* history = nullptr);

// The request of a keyword and its referer text (the keyword encoded twice, every character included).
std::string area_url(const ServiceConfig& config, const std::string& keyword, const std::string& start_date,
                     const std::string& end_date);
std::string area_referer(const std::string& keyword);

// The fields of a report record (its marker is the key "area").
std::span<const RecordField> area_fields();

}  // namespace yanzhou
