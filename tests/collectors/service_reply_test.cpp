// Replies as the services may send them, read by their structure and classified by what they are.

#include "collectors/service_reply.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>

#include "collectors/area_collector.h"
#include "collectors/market_reply.h"
#include "collectors/network_collector.h"
#include "collectors/related_word_collector.h"

namespace yanzhou {
namespace {

constexpr std::array<RecordField, 3> kAreaFields{{{"area"}, {"impression"}, {"ctr"}}};

using Values = std::vector<std::optional<std::string>>;

ServiceReply area_reply(std::string_view body, ReplyTransfer transfer = {}) {
  return read_service_reply(body, transfer, "area", kAreaFields);
}

// Every shape of the same two records gives the same values: key order, white space and line breaks, escapes,
// numbers as strings or as written, unknown keys (some holding the marker inside their names), nesting.
TEST(ServiceReply, RecordsWhateverTheirShape) {
  const std::vector<Values> expected = {{"浙江", "1200", "523"}, {"上海", "8", "0.5"}};
  const std::string shapes[] = {
      R"({"data":[{"area":"浙江","impression":"1200","ctr":"523"},{"area":"上海","impression":"8","ctr":"0.5"}]})",
      // keys in another order, the marker last
      R"({"data":[{"ctr":"523","impression":"1200","area":"浙江"},{"impression":"8","ctr":"0.5","area":"上海"}]})",
      // pretty-printed, ending in a line break
      "{\n  \"data\": [\n    {\n      \"area\" : \"浙江\",\n      \"impression\" : \"1200\",\r\n"
      "      \"ctr\" : \"523\"\n    },\n    {\"area\":\"上海\",\n\"impression\":\"8\",\"ctr\":\"0.5\"}\n  "
      "]\n}\n",
      // \u escapes, escaped keys
      R"({"data":[{"\u0061rea":"\u6d59\u6c5f","impression":"1200","ctr":"523"},{"area":"\u4e0a\u6d77","impression":"8","ctr":"0.5"}]})",
      // numbers as written
      R"({"data":[{"area":"浙江","impression":1200,"ctr":523},{"area":"上海","impression":8,"ctr":0.5 }]})",
      // extra keys, keys that contain the marker or a field, nested values under them
      R"({"areaCount":2,"data":[{"areaCode":"330000","area":"浙江","subarea":{"x":1},"impressionTrend":[1,2],)"
      R"("impression":"1200","ctr":"523","ctrRank":"9"},{"area":"上海","impression":"8","ctr":"0.5","hotarea":"x"}]})",
      // a bare list at the top
      R"([{"area":"浙江","impression":"1200","ctr":"523"},{"area":"上海","impression":"8","ctr":"0.5"}])",
      // records deeper down, one nested inside the other's figures: in the order they open
      R"({"result":{"list":[{"area":"浙江","impression":"1200","ctr":"523","sub":{"area":"上海","impression":"8","ctr":"0.5"}}]}})",
  };
  for (const std::string& shape : shapes) {
    ServiceReply reply = area_reply(shape);
    EXPECT_EQ(reply.kind, ReplyKind::records) << shape;
    EXPECT_EQ(reply.records, expected) << shape;
  }
}

TEST(ServiceReply, ValuesStayInTheirOwnRecord) {
  // A missing key and a null leave nothing (not the next record's value); a key repeated in one object keeps
  // its first value; an empty string is a value; a figure given as an object is none.
  ServiceReply reply = area_reply(
      R"({"data":[{"area":"浙江","ctr":"1","ctr":"2"},{"area":"上海","impression":null,"ctr":""},)"
      R"({"area":"北京","impression":{"v":"3"},"ctr":"4"},{"area":"江苏","impression":"5","ctr":"6"}]})");
  ASSERT_EQ(reply.kind, ReplyKind::records);
  const std::vector<Values> expected = {{"浙江", std::nullopt, "1"},
                                        {"上海", std::nullopt, ""},
                                        {"北京", std::nullopt, "4"},
                                        {"江苏", "5", "6"}};
  EXPECT_EQ(reply.records, expected);

  // The impression share's key is known by its end.
  const std::array<RecordField, 2> network{{{"ssionRate", true}, {"click"}}};
  ServiceReply share =
      read_service_reply(R"([{"impressionRate":"4523","click":"7"},{"click":"8"}])", {}, "click", network);
  EXPECT_EQ(share.records, (std::vector<Values>{{"4523", "7"}, {std::nullopt, "8"}}));
}

// The corpus of kinds, for each of the readers.
TEST(ServiceReply, KindsOfAnswer) {
  struct Case {
    const char* what;
    std::string body;
    ReplyTransfer transfer;
    ReplyKind kind;
  };
  const Case cases[] = {
      {"records whose words are those of the risk control",
       R"({"data":[{"area":"滑块验证码访问受限过于频繁"}]})",
       {},
       ReplyKind::records},
      {"records beside a refusal-looking message",
       R"({"message":"操作过于频繁","data":[{"area":"浙江"}]})",
       {},
       ReplyKind::records},
      {"no records", R"({"code":0,"data":[]})", {}, ReplyKind::no_records},
      {"a scalar", "null", {}, ReplyKind::no_records},
      {"a bare number", " 12 ", {}, ReplyKind::no_records},
      {"an ended session in ret",
       R"({"ret":["FAIL_SYS_SESSION_EXPIRED::Session过期"]})",
       {},
       ReplyKind::login_gone},
      {"a damaged reply holding a slider word",
       R"(jsonp({"data":[{"area":"拖动滑块"}]}))",
       {},
       ReplyKind::broken},
      {"the not-logged-in answer",
       R"({"code":"401","msg":"用户未登录或者登录过期","success":false})",
       {},
       ReplyKind::login_gone},
      {"the market's login gone",
       R"({"code":5810,"message":"您的登录已失效，请重新登录","data":null})",
       {},
       ReplyKind::login_gone},
      {"too often",
       R"({"code":5900,"hasError":true,"message":"操作过于频繁，请稍后再试"})",
       {},
       ReplyKind::risk_control},
      {"the risk answer's ret",
       R"({"ret":["FAIL_SYS_USER_VALIDATE","RGV587_ERROR::SM"],"data":{}})",
       {},
       ReplyKind::risk_control},
      {"rgv587_flag", R"({"rgv587_flag":"sm","url":"https://sec.test/x"})", {}, ReplyKind::risk_control},
      {"a punish address",
       R"({"url":"https://sec.test/_____tmd_____/punish?x5secdata=1"})",
       {},
       ReplyKind::risk_control},
      {"a slider page",
       "<html><head><meta name=\"keywords\" content=\"keyword\"></head><body><div id=\"nc_1_n1z\">"
       "请拖动滑块</div></body></html>",
       {},
       ReplyKind::risk_control},
      {"a login page with a keywords meta tag",
       "<html><head><meta name=\"keywords\" content=\"keyword,area\"></head><body><form><input "
       "TYPE=\"Password\" name=\"p\"></form></body></html>",
       {},
       ReplyKind::login_gone},
      {"a login address after a redirect",
       "<html>欢迎</html>",
       {TransferFailure::none, "https://login.taobao.test/member/login.jhtml"},
       ReplyKind::login_gone},
      {"the platform's login page address",
       "",
       {TransferFailure::none, "https://ad.test/#!/login"},
       ReplyKind::login_gone},
      {"an error page with a login link",
       "<html><body>500 服务器繁忙 <a href=\"/login\">登录</a></body></html>",
       {},
       ReplyKind::broken},
      {"a body cut short", R"({"data":[{"area":"浙江","ctr":"5")", {}, ReplyKind::broken},
      {"a whole body the transfer says was cut",
       R"({"data":[{"area":"浙江"}]})",
       {TransferFailure::read, ""},
       ReplyKind::broken},
      {"a failed request", "", {TransferFailure::send, ""}, ReplyKind::broken},
      {"an empty body", "", {}, ReplyKind::broken},
      {"text after the value", R"({"data":[{"area":"浙江"}]} trailing)", {}, ReplyKind::broken},
      {"a bad literal", R"({"data":[{"area":"浙江","ctr":tru}]})", {}, ReplyKind::broken},
      {"a bad number", R"({"data":[{"area":"浙江","ctr":12x}]})", {}, ReplyKind::broken},
  };
  // Every reader, its marker in place of "area" in the fixtures.
  struct Reader {
    std::string marker;
    std::function<ReplyKind(std::string_view, const ReplyTransfer&)> kind;
  };
  auto by = [](std::string marker, std::span<const RecordField> fields) {
    return Reader{marker, [marker, fields](std::string_view body, const ReplyTransfer& transfer) {
                    return read_service_reply(body, transfer, marker, fields).kind;
                  }};
  };
  const Reader readers[] = {
      {"keyword", [](std::string_view body,
                     const ReplyTransfer& transfer) { return read_market_reply(body, transfer).kind; }},
      by("word", related_word_fields()),
      by("click", network_fields()),
      by("area", area_fields()),
  };
  for (const Reader& reader : readers) {
    for (const Case& c : cases) {
      std::string body = c.body;
      const std::string key = "\"" + reader.marker + "\"";
      for (std::size_t at = 0; (at = body.find("\"area\"", at)) != std::string::npos; at += key.size())
        body.replace(at, 6, key);
      EXPECT_EQ(reader.kind(body, c.transfer), c.kind) << reader.marker << ": " << c.what;
    }
  }
}

TEST(ServiceReply, InvalidBytesAreReplacedNotFatal) {
  ServiceReply reply = area_reply("{\"data\":[{\"area\":\"a\xff\"}]}");
  ASSERT_EQ(reply.kind, ReplyKind::records);
  EXPECT_EQ(reply.records[0][0], "a\xEF\xBF\xBD");
}

// A crafted reply of nothing but records costs a bounded number of them; one nested past any real
// reply's depth is no reply.
TEST(ServiceReply, CostsAreCapped) {
  std::string many = "[";
  for (std::size_t i = 0; i < kMaxReplyRecords + 5; ++i) many += "{\"area\":1},";
  many.back() = ']';
  EXPECT_EQ(area_reply(many).records.size(), kMaxReplyRecords);
  std::string deep = std::string(200, '[') + "{\"area\":\"x\"}" + std::string(200, ']');
  EXPECT_EQ(area_reply(deep).kind, ReplyKind::broken);
}

TEST(ServiceReply, LoginAddresses) {
  EXPECT_TRUE(is_login_address("https://login.taobao.com/member/login.jhtml?redirect=x"));
  EXPECT_TRUE(is_login_address("https://sycm.test/login"));
  EXPECT_TRUE(is_login_address("https://ad.test/#!/login"));
  EXPECT_FALSE(is_login_address("https://ad.test/bpenv/getLoginUserInfo.htm"));
  EXPECT_FALSE(is_login_address("https://sycm.test/searchword/relatedWord.json?keyword=login"));
  EXPECT_FALSE(is_login_address("not an address"));
}

// A risk answer names its check page wherever its "url" key sits, escaped or not; a slider page reached by
// redirects is its own address. The browser opens it only when it is https on the service's own site.
TEST(ServiceReply, CheckPages) {
  const std::string check = "https://sycm.taobao.com/_____tmd_____/punish?x5secdata=a&x5step=1";
  for (
      std::string_view body :
      {std::string_view(
           R"({"url":"https://sycm.taobao.com/_____tmd_____/punish?x5secdata=a&x5step=1","ret":["FAIL_SYS_USER_VALIDATE"]})"),
       std::string_view(R"( { "ret" : [ "RGV587_ERROR::SM" ] ,
  "extra": {"url": "elsewhere"}, "url" : "https:\/\/sycm.taobao.com\/_____tmd_____\/punish?x5secdata=a\u0026x5step=1" }
)")}) {
    const ServiceReply reply = area_reply(body);
    EXPECT_EQ(reply.kind, ReplyKind::risk_control) << body;
    EXPECT_EQ(reply.check_address, check) << body;
  }
  const ServiceReply page = area_reply("<html>滑动验证</html>", {TransferFailure::none, check});
  EXPECT_EQ(page.kind, ReplyKind::risk_control);
  EXPECT_EQ(page.check_address, check);

  const std::string home = "https://sycm.taobao.com/";
  const std::pair<const char*, bool> cases[] = {{"https://sycm.taobao.com/_____tmd_____/punish?x=1", true},
                                                {"https://login.taobao.com/punish", true},  // the same site
                                                {"https://SYCM.TAOBAO.COM/punish", true},
                                                {"http://sycm.taobao.com/punish", false},  // not over https
                                                {"https://evil.example/punish?x=taobao.com", false},
                                                {"https://taobao.com.evil.example/punish", false},
                                                {"https://eviltaobao.com/punish", false},
                                                {"https://sycm.taobao.com@evil.example/punish", false},
                                                {"javascript:alert(1)", false},
                                                {"file:///etc/passwd", false},
                                                {"", false}};
  for (const auto& [address, kept] : cases)
    EXPECT_EQ(check_page_address(address, "sycm-mq.taobao.com", home), kept ? address : home) << address;
  // A host under a two-label public suffix keeps to its own registrable domain.
  EXPECT_EQ(check_page_address("https://other.com.cn/punish", "sycm.shop.com.cn", home), home);
  EXPECT_EQ(check_page_address("https://a.shop.com.cn/punish", "sycm.shop.com.cn", home),
            "https://a.shop.com.cn/punish");
}

}  // namespace
}  // namespace yanzhou
