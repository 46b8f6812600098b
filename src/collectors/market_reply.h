#pragma once
// The market service's reply to a related-word request: what kind of answer it is, and its records as
// rows of the market table.

#include <array>
#include <string>
#include <vector>

namespace yanzhou {

enum class MarketReplyKind {
  records,       // related words (possibly none)
  login_gone,    // the Business Advisor session has ended: a login page or the not-logged-in answer
  risk_control,  // a slider or captcha check, or a refusal for operating too often
  broken,        // records of a reply that broke off: its last figures may be cut, so none is used
};

MarketReplyKind classify_market_reply(const std::string& reply);

// The eight field texts of one record, as the reply writes them (the prefix and closing character of
// each field's pattern removed); a key missing from the record leaves its text empty.
struct MarketRecord {
  std::array<std::string, 8> fields;  // keyword, suv, shv, clickRate, tmClickRatio, onlineGoodsCnt,
                                      // p4pAmt, payConvRate
  std::array<bool, 8> filled{};       // the record had a match of this field
  bool has_keyword() const { return filled[0]; }
};

// The records read of one reply at most: a real reply has a few hundred, and a crafted one of tens of
// megabytes made of "keyword" would otherwise cost gigabytes.
constexpr std::size_t kMaxMarketRecords = 100000;

// The records of a reply: one per occurrence of "keyword" (letter case ignored, kMaxMarketRecords at
// most), each field read within its own record, in one pass over the reply.
std::vector<MarketRecord> read_market_records(const std::string& reply);

// The eleven cells of a market table row for a record, 编号 left empty: the related word, popularity,
// heat and live goods rounded, the three rates × 100 with "%", the reference price p4pAmt × 0.01 (whole
// fen), 竞争度 = popularity ÷ live goods × 1000 and 成交花费 = price × 100 ÷ conversion, both rounded;
// either is empty when its divisor is 0.
std::vector<std::string> market_row(const MarketRecord& record);

}  // namespace yanzhou
