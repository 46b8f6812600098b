#include <gtest/gtest.h>

#include <random>

#include "base/html_charset.h"
#include "support/pattern_matcher.h"
#include "web/fetch_page.h"
#include "web/scripted_request.h"

namespace yanzhou {
namespace {

TEST(FetchPageHeaders, DefaultLinesAndTheirTests) {
  EXPECT_EQ(fetch_page_header_block("", std::nullopt),
            "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
            "Accept: text/html, application/xhtml+xml, */*\r\n"
            "Accept-Encoding: gbk, GB2312\r\n"
            "Accept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            "Cache-Control: no-cache\r\n");
  // A lower-case user agent line is recognised; a lower-case content type line is not.
  std::string block =
      fetch_page_header_block("user-agent: me\r\ncontent-type: text/plain\r\n", std::string("a=1"));
  EXPECT_EQ(block.find("User-Agent:"), std::string::npos);
  EXPECT_NE(block.find("content-type: text/plain\r\n"), std::string::npos);
  EXPECT_NE(block.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_TRUE(block.ends_with("Cookie: a=1\r\n"));
  // An empty cookie text adds no line; a caller's own cookie line wins.
  EXPECT_EQ(fetch_page_header_block("", std::string()).find("Cookie"), std::string::npos);
  EXPECT_EQ(fetch_page_header_block("COOKIE: x=1\r\n", std::string("a=1")).find("a=1"), std::string::npos);
  // Caller text without a final line break runs on into the first default line.
  EXPECT_TRUE(fetch_page_header_block("X-A: 1", std::nullopt).starts_with("X-A: 1User-Agent: "));
}

TEST(FetchPageHeaders, ParsesTheReplyBlock) {
  ReplyHeaderFields f = parse_reply_headers(
      "HTTP/1.1 302 Found\r\nset-cookie: a=1; Path=/; HttpOnly\r\nSET-COOKIE: b=2\r\nlocation: /one\r\n"
      "Location: /two\r\n\r\n");
  EXPECT_EQ(f.status, "302 Found");
  EXPECT_EQ(f.cookies, "a=1; b=2");
  EXPECT_TRUE(f.has_location);
  EXPECT_EQ(f.location, "/two");
  EXPECT_EQ(f.block.find("set-cookie"), std::string::npos);
  EXPECT_NE(f.block.find("Set-Cookie: b=2"), std::string::npos);

  // Blocks without a status line, or cut short, read by the same rules: the status from the tenth
  // character of the first line, cookies from any line holding "Set-Cookie", a "Location: " prefix.
  struct Case {
    const char* block;
    const char* status;
    const char* cookies;
    bool has_location;
    const char* location;
  };
  const Case cases[] = {
      {"", "", "", false, ""},
      {"garbage", "", "", false, ""},
      {"HTTP/1.1 200", "200", "", false, ""},
      {"Set-Cookie: x=1\r\n", "e: x=1", "x=1", false, ""},
      {"Set-Cookie:;", "e:;", "", false, ""},
      {"HTTP/1.1 200 OK\r\nX-Set-Cookie: y=2; z\r\n\r\n", "200 OK", "y=2", false, ""},
      {"HTTP/1.1 200 OK\r\nLocation: \r\n", "200 OK", "", true, ""},
      {"HTTP/1.1 200 OK\r\nX-Location: /no\r\n\r\n", "200 OK", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    ReplyHeaderFields g = parse_reply_headers(c.block);
    EXPECT_EQ(g.status, c.status);
    EXPECT_EQ(g.cookies, c.cookies);
    EXPECT_EQ(g.has_location, c.has_location);
    EXPECT_EQ(g.location, c.location);
  }
}

TEST(FetchPageHeaders, DecodesByMetaCharset) {
  const std::string gbk_page = "<meta charset=\"gbk\">\xC1\xAC\xD2\xC2\xC8\xB9";
  EXPECT_EQ(decode_by_meta_charset(gbk_page), "<meta charset=\"gbk\">连衣裙");
  const std::string big5_page = "<meta http-equiv=Content-Type content=\"text/html; charset=big5\">\xA4\xA4";
  EXPECT_TRUE(decode_by_meta_charset(big5_page).ends_with("中"));
  const std::string json = "{\"k\":\"\xE8\xBF\x9E\"}";
  EXPECT_EQ(decode_by_meta_charset(json), json);
  const std::string unknown = "<meta charset=no-such-set>\xFF";
  EXPECT_EQ(decode_by_meta_charset(unknown), unknown);
  // A declaration beyond the first 1024 bytes is not looked at.
  const std::string late = std::string(1100, ' ') + "<meta charset=gbk>\xD6\xD0";
  EXPECT_EQ(decode_by_meta_charset(late), late);
}

// The declared character set is found without the pattern matcher; on pages made of the pieces that
// matter (tags in both cases, line breaks, quotes, dashes, non-ASCII and invalid bytes) it finds what the
// pattern finds.
TEST(FetchPageHeaders, MetaCharsetAsThePatternFindsIt) {
  const std::vector<std::string> pieces = {"<meta", "<META ", "charset=", "CharSet=", "\"", "'",  "-",
                                           "utf",   "8",      "_x",       " ",        "\n", "\r", "中",
                                           "\xC1",  "=",      ">",        "gbk",      "<"};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    for (int n = static_cast<int>(random() % 12); n >= 0; --n) page += pieces[random() % pieces.size()];
    if (round % 100 == 0) page = std::string(1020, ' ') + page;  // across the 1024-byte limit
    PatternMatcher matcher;
    matcher.search(R"(<meta.+?charset=[^\w]?([-\w]+))", std::string_view(page).substr(0, 1024));
    ASSERT_EQ(meta_charset_label(page), matcher.submatch_text(1, 1)) << page;
  }
}

TEST(ScriptedRequestHeaders, DefaultBlock) {
  EXPECT_EQ(ScriptedRequest::default_header_block("https://a.test/x"),
            "Referer: https://a.test/x\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
            "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
            "Content-Type: application/x-www-form-urlencoded");
}

}  // namespace
}  // namespace yanzhou
