#pragma once
// The market service's reply to a related-word request: what kind of answer it is, and its records as
// rows of the market table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/service_reply.h"

namespace yanzhou {

// The eight field texts of one record (strings unescaped, numbers as written); nothing where the record
// lacks the key.
struct MarketRecord {
  RecordValues fields = RecordValues(8);  // keyword, suv, shv, clickRate, tmClickRatio, onlineGoodsCnt,
                                          // p4pAmt, payConvRate
  std::string word() const { return fields[0].value_or(""); }
};

struct MarketReply {
  ReplyKind kind = ReplyKind::broken;
  std::vector<MarketRecord> records;  // the objects holding the key "keyword", wherever they sit
  std::string check_address;          // a risk answer's check page
};

MarketReply read_market_reply(std::string_view body, const ReplyTransfer& transfer);

// The eleven cells of a market table row for a record, 编号 left empty: the related word, popularity,
// heat and live goods rounded, the three rates × 100 with "%", the reference price p4pAmt × 0.01 (whole
// fen), 竞争度 = popularity ÷ live goods × 1000 and 成交花费 = price × 100 ÷ conversion, both rounded.
// A figure the record lacks leaves its cell empty, and so do the figures computed from it; a divisor
// of 0 leaves its quotient empty.
std::vector<std::string> market_row(const MarketRecord& record);

}  // namespace yanzhou
