#include "collectors/service_reply.h"

#include <array>

#include "base/text.h"
#include "web/url_origin.h"

namespace yanzhou {
namespace {

// Words of the reply's own message field (never of its records).
constexpr std::array<std::string_view, 5> kRefusals = {"过于频繁", "访问受限", "验证码", "滑块", "拖动"};
constexpr std::array<std::string_view, 5> kLoginGone = {"未登录", "登录已失效", "登录失效", "登录过期",
                                                        "重新登录"};
// What a slider or punish page carries (looked for in a page that is not JSON, so holds no records).
constexpr std::array<std::string_view, 7> kSliderPage = {"x5secdata", "_____tmd_____", "punish",  "nc_1_n1z",
                                                         "nocaptcha", "拖动滑块",      "滑动验证"};
// How much of an HTML page is looked at: a login or slider page shows itself long before this.
constexpr std::size_t kPageLook = 1u << 20;

bool contains_any(std::string_view text, std::span<const std::string_view> needles) {
  for (std::string_view needle : needles) {
    if (text.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

bool names_login(std::string_view steps) {
  for (std::string_view step : split_pieces(steps, "/")) {
    if (ascii_istarts_with(step, "login")) return true;
  }
  return false;
}

bool is_punish_address(std::string_view url) {
  std::optional<UrlPlace> place = place_of_url(url);
  if (!place) return false;
  const std::string path = ascii_lowercase(place->path);
  return path.find("punish") != std::string::npos || path.find("_____tmd_____") != std::string::npos;
}

bool has_password_field(std::string_view lowered) {
  for (std::string_view form : {"type=\"password\"", "type='password'", "type=password"}) {
    if (lowered.find(form) != std::string_view::npos) return true;
  }
  return false;
}

ReplyKind kind_of_answer(const ReplyHead& head) {
  if (head.risk_flag || (!head.url.empty() && is_punish_address(head.url)) ||
      contains_any(head.message, kRefusals))
    return ReplyKind::risk_control;
  // The market service's code for an ended session, or the words of the reply's own message.
  if (head.session_expired || head.code == "5810" || contains_any(head.message, kLoginGone))
    return ReplyKind::login_gone;
  return ReplyKind::no_records;
}

// A body that is not JSON: a login or slider page shows itself as HTML; anything else (a damaged reply,
// whose records may hold any word) is no usable answer.
ReplyKind kind_of_page(std::string_view body, const ReplyTransfer& transfer) {
  if (is_punish_address(transfer.final_url)) return ReplyKind::risk_control;
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || body[start] != '<') return ReplyKind::broken;
  std::string lowered = ascii_lowercase(body.substr(0, kPageLook));
  if (is_punish_address(transfer.final_url) || contains_any(lowered, kSliderPage))
    return ReplyKind::risk_control;
  if (has_password_field(lowered)) return ReplyKind::login_gone;
  return ReplyKind::broken;
}

}  // namespace

std::string check_page_address(std::string_view check_address, std::string_view service_host,
                               std::string fallback) {
  const std::optional<UrlOrigin> origin = origin_of_url(check_address);
  if (!origin || origin->scheme != "https" || service_host.empty()) return fallback;
  // The service's site: its host without the labels in front of its registrable domain.
  std::string_view site = service_host;
  for (std::size_t dot;
       (dot = site.find('.')) != std::string_view::npos && !is_public_suffix(site.substr(dot + 1));)
    site.remove_prefix(dot + 1);
  return domain_matches(origin->host, site) ? std::string(check_address) : fallback;
}

bool is_login_address(std::string_view url) {
  std::optional<UrlPlace> place = place_of_url(url);
  return place &&
         (place->host.starts_with("login.") || names_login(place->path) || names_login(place->fragment));
}

ServiceReply read_service_reply(std::string_view body, const ReplyTransfer& transfer, std::string_view marker,
                                std::span<const RecordField> fields) {
  ServiceReply reply;
  if (transfer.failure != TransferFailure::none) return reply;  // broken: no answer, or cut short
  if (!transfer.final_url.empty() && is_login_address(transfer.final_url)) {
    reply.kind = ReplyKind::login_gone;  // the redirects led to a login page
    return reply;
  }
  JsonReply json = read_json_reply(body, marker, fields);
  if (!json.is_json) {
    reply.kind = kind_of_page(body, transfer);
    if (reply.kind == ReplyKind::risk_control) reply.check_address = transfer.final_url;
    return reply;
  }
  if (!json.records.empty()) {
    reply.kind = ReplyKind::records;
    reply.records = std::move(json.records);
    return reply;
  }
  reply.kind = kind_of_answer(json.head);
  if (reply.kind == ReplyKind::risk_control) reply.check_address = json.head.url;
  return reply;
}

}  // namespace yanzhou
