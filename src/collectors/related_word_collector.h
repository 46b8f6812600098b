#pragma once
// 直通车关键词获取: for each bid word, the words the advertising platform derives from it, with their
// figures for one day, appended to 直通车衍生词列表. No pause between bid words, no pause or stop commands.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/json_reply.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "web/cookie_store.h"

namespace yanzhou {

class KeywordHistory;

// With a history, every row the run adds is recorded there too.
void start_related_word_collector(WindowModel& window, JobControl& jobs, const ServiceConfig& config,
                                  CookieStore& cookies, SessionTexts& session,
                                  KeywordHistory* history = nullptr);

// The rows of a report's records (the fields of related_word_fields), 编号 left empty (it follows the
// table's row count when appended). The derived word loses every "<b>" and "</b>" that marks the bid word.
std::vector<std::vector<std::string>> related_word_rows(const std::vector<RecordValues>& records);
std::span<const RecordField> related_word_fields();

// The request of one bid word, for the day text `day`.
std::string related_word_url(const ServiceConfig& config, const std::string& bidword, const std::string& day);
// The referer text: the platform's insight page for the fixed sample word 男装.
inline constexpr const char* kRelatedWordReferer =
    "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%25E7%2594%25B7%25E8%25A3%2585%26tab%3Dtabs-category"
    "%26start%3D%26end%3D";

}  // namespace yanzhou
