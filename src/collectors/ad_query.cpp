/*
 * Implements the advertising-platform request and the helpers its collectors share. AdQuery::ask
 * posts the form through ScriptedRequest with the session's token and cookie, folds any reply
 * cookies back into the session and reads the decoded reply into records. ask_through_checks
 * repeats that after each risk-control answer. report_ends_run and the check-page and wait helpers
 * decide what the run and the window do next. The other functions format figures, pick dates and
 * describe a run for the keyword history.
 */
#include "collectors/ad_query.h"

#include "base/numbers.h"
#include "base/text.h"
#include "collectors/risk_control.h"
#include "jobs/controls/ad_pages.h"
#include "jobs/job_control.h"
#include "sessions/ad_session.h"
#include "web/codecs.h"
#include "web/cookie_text.h"
#include "web/scripted_request.h"
#include "web/url_origin.h"

namespace yanzhou {

AdReply AdQuery::ask(const std::string& url, const std::string& referer_text, std::string_view marker,
                     std::span<const RecordField> fields) {
  ScriptedRequestCall call;
  call.url = url;
  call.method = "post";
  // The token and cookie are read on each call, so a value changed between keywords goes into the
  // next request.
  call.post_data = "sla=json&isAjaxRequest=true&token=" + session_.ad_token.get() + referer_text;
  call.cookie = session_.ad_cookie.get();
  std::string raw = ScriptedRequest(store_).scripted_request(call);
  // When the reply set no cookies, ad_cookie is left untouched.
  if (!call.reply_cookies.empty()) {
    session_.ad_cookie.update([&](std::string& text) {
      std::string fresh = call.reply_cookies;
      merge_request_cookies(text, fresh);
    });
  }
  // The call's failure and final address go along with the decoded text, so read_service_reply can
  // classify the reply from them as well as from its body.
  ServiceReply read =
      read_service_reply(url_decode(raw, true), {call.failure, call.final_url}, marker, fields);
  return {read.kind, std::move(read.records), std::move(read.check_address)};
}

std::optional<AdReply> AdQuery::ask_through_checks(const std::string& url, const std::string& referer_text,
                                                   std::string_view marker,
                                                   std::span<const RecordField> fields, WindowModel& window,
                                                   JobControl& jobs, std::atomic<bool>* pause,
                                                   const std::atomic<bool>* stop) {
  AdReply reply = ask(url, referer_text, marker, fields);
  // The first ask is not counted: a risk answer leads to at most kRiskControlRetries further asks,
  // each after the check page is shown and the wait ends. If the last one still answers
  // risk_control, that reply is returned and the caller ends the run.
  for (int retries = 0; reply.kind == ReplyKind::risk_control && retries < kRiskControlRetries; ++retries) {
    show_ad_check_page(window, url, reply.check_address);
    // A wait that ends the run returns nothing, without asking again.
    if (!wait_out_ad_risk_control(window, jobs, pause, stop)) return std::nullopt;
    reply = ask(url, referer_text, marker, fields);
  }
  return reply;
}

bool report_ends_run(const std::optional<AdReply>& reply, WindowModel& window, JobControl& jobs,
                     const std::vector<std::string>& keywords, std::size_t at,
                     UnansweredKeywords& unanswered) {
  if (!reply) return true;  // the program is ending, or the stop marker rose during the wait
  switch (reply->kind) {
    // This keyword and all after it are left to a retry, and the login button and page are reset
    // as well as the message being shown.
    case ReplyKind::login_gone:
      unanswered.add_from(keywords, at);
      tell_ad_login_expired(window, true);
      return true;
    case ReplyKind::risk_control:
      unanswered.add_from(keywords, at);
      jobs.tell_at_end(ad_risk_control_end_message(keywords[at]));  // read while a retry may start
      return true;
    // Only this keyword is kept for the retry, so one unreadable report does not stop the others.
    case ReplyKind::broken:
      unanswered.add(keywords[at]);
      return false;
    // Records and any other kind go on to the table.
    default:
      return false;
  }
}

PerspectiveQuery read_perspective_query(WindowModel& window, Control keywords, Control period, Control delay,
                                        double pause_scale) {
  PerspectiveQuery query;
  query.dates = ad_dates(window.selected_index(period));
  // The chosen delay is scaled by the configuration's pause_scale and truncated toward zero; e.g.
  // 1500 ms × 0.5 gives 750.
  query.pause_ms =
      static_cast<long>(static_cast<double>(delay_milliseconds(window.selected_index(delay))) * pause_scale);
  // One keyword per CR LF line; a blank line between others stays as an empty keyword.
  query.keywords = split_lines(window.text(keywords));
  return query;
}

std::string ad_report_url(const ServiceConfig& config, const std::string& path_and_query) {
  return "https://" + config.ad_host + path_and_query;
}

void tell_ad_login_expired(WindowModel& window, bool full) {
  if (full) {
    window.set_text(controls::ad::kLoginButton, kAdExpired);
    window.select_page(controls::ad::kPages, 4);
  }
  window.show_message("登录失效 请重新登录");
}

void show_ad_check_page(WindowModel& window, const std::string& request_url,
                        const std::string& check_address) {
  // A request address without an origin yields an empty host instead of failing.
  const std::string host = origin_of_url(request_url).value_or(UrlOrigin{}).host;
  window.show_check_page(WindowModel::LoginService::ad,
                         check_page_address(check_address, host, "https://" + host + "/#!/login"));
}

bool wait_out_ad_risk_control(WindowModel& window, JobControl& jobs, std::atomic<bool>* pause,
                              const std::atomic<bool>* stop) {
  static const std::string kWhy = "直通车要求验证（滑块或操作过于频繁）";
  // Only a run with both flags goes through the pause gate. The pause flag is raised first, so the
  // gate holds until the seller continues or stops.
  if (pause && stop) {
    jobs.set_flag(*pause, true);
    jobs.pause_gate(*pause, *stop, window,
                    kWhy + "，已暂停：请在“登陆直通车”页完成验证，再点“继续搜索”接着查询当前关键词");
    // After the gate, the run goes on only if neither the stop flag nor the program's exit was
    // raised.
    return !stop->load() && !jobs.exiting();
  }
  window.show_message(kWhy + "：请在“登陆直通车”页完成验证，再点“确定”接着查询当前关键词");
  // The message has been shown; the run goes on unless the program is exiting or the stop marker
  // rose meanwhile.
  return !jobs.exiting() && !jobs.stop_marker_raised();
}

std::string ad_risk_control_end_message(const std::string& keyword) {
  return "直通车要求验证（滑块或操作过于频繁），关键词“" + keyword + "”已重试" +
         std::to_string(kRiskControlRetries) +
         "次仍未通过，查询已停止，已获取的数据都保留着。请在“登陆直通车”页完成验证后再查询";
}

std::string hundredth_cell(const std::optional<std::string>& value) {
  return value ? hundredth(*value) : "";
}

std::string hundredth(std::string_view value) {
  return format_real(read_number(value) * 0.01);
}

std::string one_decimal(std::string_view number) {
  std::string text(number);
  // A whole number gets ".0001" so that it has a point and a digit after it: "5" becomes "5.0001",
  // then "5.0".
  if (text.find('.') == std::string::npos) text += ".0001";
  std::size_t point = text.find('.');
  // point + 2 keeps the point and one digit; the min covers a point at the very end, e.g. "5."
  // stays "5.".
  return text.substr(0, std::min(text.size(), point + 2));
}

AdDates ad_dates(int choice) {
  switch (choice) {
    case 1:
      return {day_text(2), day_text(2)};
    case 2:
      // Both ends match for the one-day choices; the week runs from day_text(7) to day_text(1).
      return {day_text(7), day_text(1)};
    default:
      return {day_text(1), day_text(1)};
  }
}

HistoryRun ad_history_run(HistorySource source, const AdDates& dates, const KeywordHistory* history,
                          const SessionTexts& session) {
  HistoryRun run;
  run.source = source;
  // Without a history, the collection day is left empty.
  run.day = history ? history->today() : std::string();
  run.start_date = dates.start;
  run.end_date = dates.end;
  // Equal start and end give period "1", any other span "7", matching ad_dates' one-day and
  // one-week choices.
  run.period = dates.start == dates.end ? "1" : "7";
  run.account = session.ad_account.get();
  return run;
}

}  // namespace yanzhou
