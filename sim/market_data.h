#pragma once
// The market service's related words of a keyword, with figures that look like a Taobao market's.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/reply_shape.h"

namespace yanzhou::sim {

struct MarketQuery {
  std::string keyword;
  std::string date_range;  // "2018-2-22|2018-2-28"
  std::string date_type;   // "recent7"
  std::string device;      // "0", "1" or "2"
};

// `count` related words: the keyword itself first, then words built from it and common modifiers, each
// distinct. Values depend only on the query, the word and the seed.
std::vector<std::string> related_words(const std::string& keyword, std::size_t count);

// The reply of /searchword/relatedWord.json: UTF-8 JSON whose records carry keyword, suv, shv, clickRate,
// tmClickRatio, onlineGoodsCnt, p4pAmt and payConvRate (in that order in the plain shape).
// `padding_bytes` more bytes of filler after the records make a reply as large as a test needs. The
// keyword is the first related word unless `keyword_left_out` (as the service answers for a word it knows
// only as part of others).
std::string market_reply(const MarketQuery& query, std::size_t count, std::uint64_t seed,
                         std::size_t padding_bytes = 0, bool keyword_left_out = false,
                         const ReplyShape& shape = {});

// The reply without a valid session: no record key at all.
std::string market_error_reply(const ReplyShape& shape = {}, std::uint64_t seed = 1);

// The reply to a query that lacks a parameter or has one out of range.
std::string market_refusal_reply(const ReplyShape& shape = {}, std::uint64_t seed = 1);

}  // namespace yanzhou::sim
