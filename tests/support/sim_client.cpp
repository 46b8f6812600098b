/*
 * Speaks to a running simulator: the constructor copies the simulated host names, the CA file and
 * the connect-to entries from SimProcess. Every request goes through call(), which attaches those
 * entries and the CA file so the simulated names reach the simulator. The helpers build the login,
 * read tokens, and drive the control endpoints under /__sim/ on the counter host. The free
 * functions work on replies and strings without a simulator.
 */
#include "support/sim_client.h"

namespace yanzhou::testing {

SimClient::SimClient(const SimProcess& sim) {
  advisor = sim.variable("YANZHOU_ADVISOR_HOST");
  market = sim.variable("YANZHOU_MARKET_HOST");
  ad = sim.variable("YANZHOU_AD_HOST");
  notice = sim.variable("YANZHOU_NOTICE_HOST");
  notice2 = sim.variable("YANZHOU_NOTICE_HOST2");
  counter = sim.variable("YANZHOU_COUNTER_HOST");
  ca_file_ = sim.variable("YANZHOU_CA_FILE");
  connect_to_ = sim.connect_to();
}

HttpReply SimClient::call(HttpCall call) const {
  // Taken by value and overwritten, so any connect_to or ca_file the caller set is replaced.
  call.connect_to = connect_to_;
  call.ca_file = ca_file_;
  return http_call(call);
}

HttpReply SimClient::get(const std::string& url, const std::string& cookie) const {
  HttpCall c;
  c.url = url;
  if (!cookie.empty()) c.headers.push_back("Cookie: " + cookie);
  return call(c);
}

HttpReply SimClient::post(const std::string& url, const std::string& body, const std::string& cookie) const {
  HttpCall c;
  c.url = url;
  c.method = "POST";
  c.body = body;
  c.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  if (!cookie.empty()) c.headers.push_back("Cookie: " + cookie);
  return call(c);
}

std::string SimClient::login(const std::string& host) const {
  // The credentials are fixed; the cookies come from the Set-Cookie lines of the login reply.
  return cookies_of(post("https://" + host + "/login", "username=%E5%BA%97%E4%B8%BB&password=secret"));
}

std::string SimClient::advisor_token(const std::string& cookie) const {
  std::string page = get("https://" + advisor + "/portal/home.htm", cookie).body;
  std::size_t at = page.find("Token");
  if (at == std::string::npos) return {};
  // Takes everything after "Token" up to the next ";". For "Token=ab;" at offset 10, that is
  // substr(15, 18-10-5), which gives "=ab". With no ";" after it, the rest of the page is
  // returned.
  return page.substr(at + 5, page.find(';', at) - at - 5);
}

std::string SimClient::ad_token(const std::string& cookie) const {
  // Read as JSON, so that the token is found whatever shape the user info takes.
  nlohmann::json info =
      nlohmann::json::parse(get("http://" + ad + "/bpenv/getLoginUserInfo.htm", cookie).body, nullptr, false);
  // Parsing without exceptions turns a body that is not JSON into a discarded value, which fails
  // is_object and yields an empty token.
  if (!info.is_object() || !info.contains("result") || !info["result"].is_object()) return {};
  // An object without "token" yields an empty string.
  return info["result"].value("token", std::string());
}

void SimClient::configure(const nlohmann::json& config) const {
  HttpCall c;
  c.url = "http://" + counter + "/__sim/config";
  c.method = "POST";
  c.body = config.dump();
  HttpReply reply = call(c);
  // Any status other than 200 throws, carrying the simulator's body in the message.
  if (reply.status != 200) throw std::runtime_error("configuration refused: " + reply.body);
}

nlohmann::json SimClient::log() const {
  // Parsed with exceptions enabled, so a body that is not JSON throws.
  return nlohmann::json::parse(get("http://" + counter + "/__sim/log").body);
}

void SimClient::reset() const {
  // The reply is not checked.
  post("http://" + counter + "/__sim/reset", "");
}

std::string SimClient::market_url(const std::string& keyword_encoded, const std::string& token,
                                  const std::string& device) const {
  // The keyword must arrive already percent-encoded. The token and device are inserted as they
  // are. The date range and the trailing "_" value are fixed.
  return "https://" + market +
         "/searchword/relatedWord.json?dateRange=2018-2-22%7C2018-2-28&dateType=recent7&device=" + device +
         "&keyword=" + keyword_encoded + "&sycmToken=" + token + "&_=1515124800042";
}

std::string SimClient::ad_form(const std::string& token) const {
  return "sla=json&isAjaxRequest=true&token=" + token +
         "&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%25E7%2594%25B7%26tab%3Dtabs-region";
}

// "a=1; Path=/" and "b=2" give "a=1; b=2". A reply without Set-Cookie gives an empty string.
std::string cookies_of(const HttpReply& reply) {
  std::string text;
  for (const std::string& line : reply.all("Set-Cookie")) {
    if (!text.empty()) text += "; ";
    text += line.substr(0, line.find(';'));
  }
  return text;
}

std::string url_decode_plain(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" with fewer than two characters after it is copied literally. A non-hex first digit
    // makes std::stoi throw. "+" is not turned into a space.
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& sub) {
  std::size_t count = 0;
  // Counts non-overlapping occurrences, so "aa" occurs once in "aaa".
  for (std::size_t at = text.find(sub); at != std::string::npos; at = text.find(sub, at + sub.size()))
    ++count;
  return count;
}

}  // namespace yanzhou::testing
