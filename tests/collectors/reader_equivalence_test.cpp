// On replies that the services' field patterns read without ambiguity (the marker first, the fields in
// their usual order, no escapes), the structure-aware readers give what the patterns give: each field of
// record j is match j of its pattern KEY":.*?CLOSING over the whole reply, with the key's opener and the
// closing removed, and the record count is that of the marker.

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "collectors/ad_query.h"
#include "collectors/market_reply.h"
#include "collectors/related_word_collector.h"
#include "collectors/service_reply.h"
#include "support/pattern_matcher.h"
#include "tables/columns/derived.h"
#include "web/codecs.h"

namespace yanzhou {
namespace {

// One field read by pattern alone: the trimming of a match, e.g. keyword":"裙" losing keyword":"
// and then the quote to give 裙.
struct PatternField {
  std::string pattern;  // as the pattern matcher reads it
  std::string opener;   // removed from the match first
  std::string closing;  // then this
};

// Records by the patterns alone: `count` records, field f of record j from match j of field f's pattern.
std::vector<std::vector<std::string>> read_by_patterns(const std::string& reply, const std::string& marker,
                                                       const std::vector<PatternField>& fields) {
  // The marker alone sets the record count. Each field pattern is then read at matches 1 to count.
  const std::size_t count = count_occurrences(reply, marker, false);
  std::vector<std::vector<std::string>> records(count, std::vector<std::string>(fields.size()));
  PatternMatcher matcher;
  for (std::size_t f = 0; f < fields.size(); ++f) {
    // Each pattern runs once over the whole reply, so record j takes match j+1 whatever record it
    // lies in.
    matcher.search(fields[f].pattern, reply);
    for (std::size_t j = 0; j < count; ++j) {
      std::string text = matcher.match_text(static_cast<long>(j + 1));
      // Only the first occurrence of the opener, then of the closing, is erased.
      if (std::size_t at = text.find(fields[f].opener); at != std::string::npos)
        text.erase(at, fields[f].opener.size());
      if (std::size_t at = text.find(fields[f].closing); at != std::string::npos)
        text.erase(at, fields[f].closing.size());
      records[j][f] = text;
    }
  }
  return records;
}

// The pattern ends in an escaped quote, or in a quote and a comma when that is the closing.
// ad_field("word", "\",") gives pattern word\":\".*?\", with opener word":" and closing ",.
PatternField ad_field(const std::string& key, const std::string& closing = "\"") {
  return {key + R"(\":\".*?)" + (closing == "\"" ? std::string(R"(\")") : std::string(R"(\",)")),
          key + "\":\"", closing};
}

// Seeded generator of reply pieces, so each run builds the same replies and a failing reply
// recurs.
class Replies {
 public:
  explicit Replies(unsigned seed) : random_(seed) {}

  // A word without quotes, commas or backslashes; ad words may carry the bid word's <b> marks.
  std::string word(bool marks = false) {
    static const std::array<std::string, 10> pieces = {"连衣裙", "女", "夏",   "a",    "B",
                                                       "3",      " ",  "滑块", "长款", "-"};
    std::string text;
    for (int n = 1 + pick(4); n > 0; --n) {
      if (marks && pick(4) == 0) {
        text += "<b>" + pieces[pick(pieces.size())] + "<\\/b>";
      } else {
        text += pieces[pick(pieces.size())];
      }
    }
    return text;
  }
  // One of four forms: an integer below 100000, a decimal such as 37.42, 0.0 followed by up to
  // three digits, or a single digit.
  std::string number() {
    switch (pick(4)) {
      case 0:
        return std::to_string(pick(100000));
      case 1:
        return std::to_string(pick(100)) + "." + std::to_string(pick(10000));
      case 2:
        return "0.0" + std::to_string(pick(1000));
      default:
        return std::to_string(pick(10));
    }
  }
  // Zero to eleven records, so empty lists are covered.
  int records() { return pick(12); }

 private:
  // n must be nonzero.
  int pick(std::size_t n) { return static_cast<int>(random_() % n); }
  std::mt19937 random_;
};

// Each generated record writes keyword first, then the seven figures in the patterns' order, with
// no spaces.
TEST(ReaderEquivalence, MarketRows) {
  const std::vector<PatternField> patterns = {
      {R"(keyword\":\".*?\")", R"(keyword":")", "\""},
      {R"(suv\":.*?,)", R"(suv":)", ","},
      {R"(shv\":.*?,)", R"(shv":)", ","},
      {R"(\"clickRate\":.*?,)", R"("clickRate":)", ","},
      {R"(tmClickRatio\":.*?,)", R"(tmClickRatio":)", ","},
      {R"(onlineGoodsCnt\":.*?,)", R"(onlineGoodsCnt":)", ","},
      {R"(\"p4pAmt\":.*?,)", R"("p4pAmt":)", ","},
      {R"(payConvRate\":.*?,)", R"(payConvRate":)", ","},
  };
  // The same order as the patterns; record.fields is filled by that index.
  const std::array<std::string, 8> keys = {
      "keyword", "suv", "shv", "clickRate", "tmClickRatio", "onlineGoodsCnt", "p4pAmt", "payConvRate"};
  Replies make(7);
  for (int round = 0; round < 3000; ++round) {
    std::string reply = R"({"code":0,"data":[)";
    for (int r = make.records(), first = 1; r > 0; --r, first = 0) {
      reply += first ? "{" : ",{";
      reply += "\"keyword\":\"" + make.word() + "\"";
      for (std::size_t f = 1; f < keys.size(); ++f) reply += ",\"" + keys[f] + "\":" + make.number();
      reply += "}";
    }
    // The trailing ,"hasError" key gives the last record's payConvRate pattern a comma to stop at.
    // Its match then carries the closing brace and bracket.
    reply += R"(],"hasError":false})";
    std::vector<std::vector<std::string>> expected;
    // The expected rows go through market_row like the found rows, so finished rows are compared.
    for (const auto& values : read_by_patterns(reply, "keyword", patterns)) {
      MarketRecord record;
      for (std::size_t f = 0; f < values.size(); ++f) record.fields[f] = values[f];
      expected.push_back(market_row(record));
    }
    MarketReply read = read_market_reply(reply, {});
    std::vector<std::vector<std::string>> found;
    for (const MarketRecord& record : read.records) found.push_back(market_row(record));
    ASSERT_EQ(found, expected) << reply;
  }
}

// The three reports (as the ad query hands them on, percent-decoded).
TEST(ReaderEquivalence, AdReportValues) {
  // keys, fields and patterns are aligned index by index with the written order.
  struct Report {
    std::string marker;
    std::vector<std::string> keys;
    std::vector<RecordField> fields;
    std::vector<PatternField> patterns;
  };
  // The click report's first key, impressionRate, is read by its end "ssionRate" (the field
  // flagged true) and by a pattern on the same end.
  const Report reports[] = {
      {"word",
       {"word", "impression", "click", "ctr", "cvr", "avgPrice", "competition"},
       {related_word_fields().begin(), related_word_fields().end()},
       {ad_field("word", "\","), ad_field("impression"), ad_field("click"), ad_field("ctr"), ad_field("cvr"),
        ad_field("avgPrice"), ad_field("competition")}},
      {"click",
       {"impressionRate", "impression", "click", "ctr", "cvr", "avgPrice", "competition"},
       {{"ssionRate", true}, {"impression"}, {"click"}, {"ctr"}, {"cvr"}, {"avgPrice"}, {"competition"}},
       {ad_field("ssionRate"), ad_field("impression"), ad_field("click"), ad_field("ctr"), ad_field("cvr"),
        ad_field("avgPrice"), ad_field("competition")}},
      {"area",
       {"area", "impression", "click", "ctr", "cvr", "avgPrice"},
       {{"area"}, {"impression"}, {"click"}, {"ctr"}, {"cvr"}, {"avgPrice"}},
       {ad_field("area"), ad_field("impression"), ad_field("click"), ad_field("ctr"), ad_field("cvr"),
        ad_field("avgPrice")}},
  };
  Replies make(11);
  for (const Report& report : reports) {
    // Only the word report writes <b> marks, and only into its word.
    const bool related = report.marker == "word";
    for (int round = 0; round < 2000; ++round) {
      // Every value is written as a quoted string.
      std::string json = R"({"code":"200","result":{"list":[)";
      for (int r = make.records(), first = 1; r > 0; --r, first = 0) {
        json += first ? "{" : ",{";
        for (std::size_t f = 0; f < report.keys.size(); ++f) {
          bool text = report.keys[f] == "word" || report.keys[f] == "area";
          json += (f ? ",\"" : "\"") + report.keys[f] + "\":\"" +
                  (text ? make.word(related) : make.number()) + "\"";
        }
        json += "}";
      }
      json += R"(]},"success":true})";
      // The built JSON has no percent escapes, so it stands as the decoded text unchanged.
      const std::string& decoded = json;
      // The marker is counted with its ":" so only that key written with a string value counts.
      const std::string marker_text = report.marker + "\":\"";
      auto expected = read_by_patterns(decoded, marker_text, report.patterns);
      ServiceReply read = read_service_reply(decoded, {}, report.marker, report.fields);
      ASSERT_EQ(read.records.size(), expected.size()) << json;
      for (std::size_t j = 0; j < expected.size(); ++j) {
        std::vector<std::string> values;
        // A missing value shows as (none) in the failure output.
        for (const auto& value : read.records[j]) values.push_back(value.value_or("(none)"));
        if (related) {
          // The word's escaped "<\/b>" is "</b>" once unescaped: both lose their marks the same.
          for (const std::string mark : {"<b>", "<\\/b>"}) {
            for (std::size_t at; (at = expected[j][0].find(mark)) != std::string::npos;)
              expected[j][0].erase(at, mark.size());
          }
          // related_word_rows takes a list of records, so the one record is wrapped.
          std::vector<RecordValues> one = {read.records[j]};
          values[0] = related_word_rows(one)[0][columns::derived::kKeyword];
        }
        ASSERT_EQ(values, expected[j]) << json;
      }
    }
  }
}

}  // namespace
}  // namespace yanzhou
