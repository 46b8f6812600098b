#pragma once
// 关键词批量查询: for each keyword, its figures by placement (in-site, off-site) and by device (PC,
// wireless), one row of four groups of seven in 直通车关键词列表. The only advertising-platform run with
// pause and stop commands ("暂停搜索", "继续搜索", "停止搜索" of its table's menu).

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
void start_network_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                             CookieStore& cookies, SessionTexts& session, KeywordHistory* history = nullptr);

// The request of a keyword for perspective type 1 (placement) or 2 (device), and its referer text (the
// address form encoded again with letters, digits, "-" and "." kept: ab → %2561%2562).
std::string network_url(const ServiceConfig& config, const std::string& keyword,
                        const std::string& start_date, const std::string& end_date, int type);
std::string network_referer(const std::string& keyword);

// The fields of a report record (its marker is the key "click").
std::span<const RecordField> network_fields();

}  // namespace yanzhou
