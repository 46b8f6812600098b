/*
 * Turns one FetchPageCall into an HttpTransferRequest, runs perform_http_transfer, and maps the
 * result back onto the call's outputs. The caller's header block gets each default line it lacks
 * and is then split into single lines for the transfer. The reply's header block is parsed for
 * status, cookies and Location, and the cookies are filtered by the hosts asked and answered.
 * Transfer failures become numbered status texts, and the body is cut at its first zero byte and
 * decoded by its meta charset.
 */
#include "web/fetch_page.h"

#include <array>

#include "base/html_charset.h"
#include "base/text.h"
#include "web/codecs.h"
#include "web/cookie_text.h"
#include "web/http_transfer.h"
#include "web/url_origin.h"

namespace yanzhou {
namespace {

// `test` is searched for in the caller's block, and `line` is appended when it is absent.
struct DefaultHeader {
  std::string_view test;
  bool ignore_case;
  std::string_view line;
};

constexpr std::array<DefaultHeader, 6> kDefaultHeaders{{
    {"User-Agent: ", true,
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n"},
    {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
}};

std::string failure_text(TransferFailure failure) {
  // read and too_large share 713, and none gives the empty text.
  switch (failure) {
    case TransferFailure::none:
      return {};
    case TransferFailure::unavailable:
      return "700 当前系统不支持WinHttp服务!";
    case TransferFailure::bad_url:
      return "701 解析URL地址失败!";
    case TransferFailure::session:
      return "702 创建WinHttp会话失败!";
    case TransferFailure::connection:
      return "703 创建WinHttp连接失败!";
    case TransferFailure::request:
      return "704 创建WinHttp请求失败!";
    case TransferFailure::timeouts:
      return "705 设置超时时间失败!";
    case TransferFailure::redirect_elsewhere:
      return "709 重定向设置失败!";
    case TransferFailure::credentials:
      return "707 设置代理凭证失败!";
    case TransferFailure::cookies:
      return "708 禁止自动设置Cookies失败!";
    case TransferFailure::headers:
      return "710 设置协议头失败!";
    case TransferFailure::send:
      return "711 发送请求失败!";
    case TransferFailure::no_response:
      return "712 服务器未响应!";
    case TransferFailure::read:
    case TransferFailure::too_large:
      return "713 读取数据失败!";
  }
  return {};
}

std::string verb_of(HttpMethod method) {
  switch (method) {
    case HttpMethod::post:
      return "POST";
    case HttpMethod::head:
      return "HEAD";
    case HttpMethod::put:
      return "PUT";
    case HttpMethod::get:
      // get, like any value without a case of its own, leaves the switch and becomes "GET".
      break;
  }
  return "GET";
}

// Header lines of a block, split at CR LF; text after the last line break counts as a line too.
std::vector<std::string> header_lines_of(const std::string& block) {
  std::vector<std::string> lines;
  for (std::string_view line : split_pieces(block, "\r\n")) {
    // Empty pieces are dropped, so a trailing CR LF or a blank line adds no header line.
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

std::string fetch_page_header_block(const std::string& extra_headers,
                                    const std::optional<std::string>& cookie) {
  std::string block = extra_headers;
  for (const DefaultHeader& header : kDefaultHeaders) {
    // A caller line such as "user-agent: x" holds back the default when the test ignores case.
    if (find_text(block, header.test, 0, header.ignore_case) == std::string::npos) block += header.line;
  }
  // Only a non-empty cookie text adds the line, but an empty supplied text still turns the cookie
  // engine on in fetch_page.
  if (cookie && !cookie->empty() && find_text(block, "Cookie: ", 0, true) == std::string::npos)
    block += "Cookie: " + *cookie + "\r\n";
  return block;
}

ReplyHeaderFields parse_reply_headers(const std::string& raw, const CookieScope* scope) {
  ReplyHeaderFields fields;
  fields.block = raw;
  // Each match in any letter case is rewritten with this exact spelling, so the case-sensitive
  // searches below find it; the step of 10 moves past the replaced text.
  for (std::size_t at = 0; (at = find_text(fields.block, "Set-Cookie", at, true)) != std::string::npos;
       at += 10)
    fields.block.replace(at, 10, "Set-Cookie");

  // Index 9 follows "HTTP/1.1 ": "HTTP/1.1 200 OK\r\n..." gives "200 OK", and a block of 9 bytes
  // or fewer leaves the status empty.
  std::size_t line_end = fields.block.find("\r\n", std::min<std::size_t>(9, fields.block.size()));
  if (fields.block.size() > 9)
    fields.status = fields.block.substr(9, line_end == std::string::npos ? std::string::npos : line_end - 9);

  for (std::string_view line : split_pieces(fields.block, "\r\n")) {
    // Without a scope every Set-Cookie line counts; with one, reply_cookie_applies decides.
    if (line.find("Set-Cookie") != std::string_view::npos &&
        (!scope || reply_cookie_applies(line, scope->setting_host, scope->target_host))) {
      std::string value;
      if (line.find(';') != std::string_view::npos) {
        // The attributes are dropped: "Set-Cookie: a=1; Path=/" gives " a=1", which is trimmed
        // below.
        value = text_between(line, "Set-Cookie:", ";");
      } else {
        std::string rest(line);
        std::size_t at = find_text(rest, "Set-Cookie:", 0, true);
        // 11 is the length of "Set-Cookie:"; the rest of the line is the pair.
        if (at != std::string::npos) rest.erase(at, 11);
        value = rest;
      }
      fields.cookies += trim_blanks(value);
      fields.cookies += "; ";
    }
    // The test ignores case, and the last Location line wins.
    if (ascii_istarts_with(line, "Location: ")) {
      fields.has_location = true;
      fields.location = std::string(line.substr(10));
    }
  }
  // This removes the final "; ".
  if (fields.cookies.size() >= 2) fields.cookies.resize(fields.cookies.size() - 2);
  return fields;
}

std::string fetch_page(FetchPageCall& call) {
  HttpTransferRequest request;
  request.url = call.url;
  request.method = verb_of(call.method);
  request.body = call.post_data;
  // POST and PUT send a body even when it is empty.
  request.send_body = !call.post_data.empty() || request.method == "POST" || request.method == "PUT";
  request.follow_redirects = !call.no_redirect;
  request.cookie_engine = call.cookie.has_value();
  // The same value bounds connecting and idling: 5 seconds gives 5000 ms, and 0 gives 30000.
  long timeout_ms = call.timeout_seconds > 0 ? call.timeout_seconds * 1000L : 30000L;
  request.connect_timeout_ms = timeout_ms;
  request.idle_timeout_ms = timeout_ms;
  request.proxy = call.proxy;
  request.proxy_user = call.proxy_user;
  request.proxy_password = call.proxy_password;
  request.server_user = call.server_user;
  request.server_password = call.server_password;
  request.header_lines = header_lines_of(fetch_page_header_block(call.extra_headers, call.cookie));

  HttpTransferResult reply = perform_http_transfer(request);
  call.failure = reply.failure;
  call.final_url = reply.final_url;
  // For a read failure this text is replaced below by the reply's own status.
  if (reply.failure != TransferFailure::none) call.status = failure_text(reply.failure);
  // No reply to read, one too large to keep, or a redirect not followed: the outputs keep their values.
  if (!reply.headers_complete || reply.failure == TransferFailure::too_large ||
      reply.failure == TransferFailure::redirect_elsewhere)
    return {};

  // Cookies count only where the reply that set them may place them: a redirect to another site cannot
  // plant cookies in the caller's session.
  std::optional<UrlOrigin> asked = origin_of_url(call.url), answered = origin_of_url(reply.final_url);
  // A host that cannot be parsed becomes the empty text.
  CookieScope scope{answered ? answered->host : "", asked ? asked->host : ""};
  ReplyHeaderFields fields = parse_reply_headers(reply.header_block, &scope);
  call.reply_headers = fields.block;
  call.status = fields.status;
  if (!fields.cookies.empty()) {
    // The text is appended, so cookies from earlier calls on the same object stay.
    call.reply_cookies += fields.cookies;
  }
  if (fields.has_location) call.location = fields.location;
  // merge_cookies rewrites both arguments, so call.reply_cookies loses its blanks too.
  if (call.cookie) merge_cookies(*call.cookie, call.reply_cookies);

  call.reply_bytes = reply.body;
  // reply_bytes keeps the whole body, zero bytes included.
  std::string text = reply.body.substr(0, reply.body.find('\0'));
  return decode_by_meta_charset(text);
}

}  // namespace yanzhou
