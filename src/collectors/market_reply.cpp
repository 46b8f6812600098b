/*
 * Reads a market service reply through the shared service-reply reader, with "keyword" as the
 * record marker and eight fields. It rewraps each record as a MarketRecord and turns one record
 * into the text cells of a market table row. The two computed cells, competition and deal cost,
 * parse the text already written into other cells, so they work from the formatted values.
 */
#include "collectors/market_reply.h"

#include "base/numbers.h"
#include "tables/columns/market.h"

namespace yanzhou {
namespace {

// The order fixes the record indexes that market_row reads: f[0] is the keyword and f[7] is
// payConvRate.
constexpr std::array<RecordField, 8> kFields{{{"keyword"},
                                              {"suv"},
                                              {"shv"},
                                              {"clickRate"},
                                              {"tmClickRatio"},
                                              {"onlineGoodsCnt"},
                                              {"p4pAmt"},
                                              {"payConvRate"}}};

std::string rounded(const std::optional<std::string>& text) {
  return text ? format_real(round_to(read_number(*text), 0)) : "";
}

std::string percent(const std::optional<std::string>& text) {
  return text ? format_real(read_number(*text) * 100) + "%" : "";
}

}  // namespace

MarketReply read_market_reply(std::string_view body, const ReplyTransfer& transfer) {
  ServiceReply reply = read_service_reply(body, transfer, "keyword", kFields);
  MarketReply market;
  market.kind = reply.kind;
  market.check_address = std::move(reply.check_address);
  market.records.reserve(reply.records.size());
  // Each record's values are moved into a MarketRecord, which keeps the reply's record order.
  for (RecordValues& values : reply.records) market.records.push_back(MarketRecord{std::move(values)});
  return market;
}

std::vector<std::string> market_row(const MarketRecord& record) {
  namespace c = columns::market;
  const auto& f = record.fields;
  // The row runs up to the deal-cost column, and every cell not set below stays empty.
  std::vector<std::string> row(c::kDealCost + 1);
  row[c::kKeyword] = record.word();
  row[c::kPopularity] = rounded(f[1]);
  row[c::kHeat] = rounded(f[2]);
  row[c::kClickRate] = percent(f[3]);
  row[c::kMallShare] = percent(f[4]);
  row[c::kLiveGoods] = rounded(f[5]);
  // p4pAmt is read as a whole number and scaled by 0.01.
  if (f[6]) row[c::kAdPrice] = format_real(static_cast<double>(read_whole_number(*f[6])) * 0.01);
  row[c::kConversion] = percent(f[7]);
  // The popularity cell is already rounded. Popularity 1234.6 gives "1235", and with 500 live
  // goods the result is 1235 / 500 × 1000 = 2470. Zero goods leaves the cell empty.
  if (f[1] && f[5]) {
    double goods = read_number(row[c::kLiveGoods]);
    if (goods != 0)
      row[c::kCompetition] = format_real(round_to(read_number(row[c::kPopularity]) / goods * 1000, 0));
  }
  if (f[6] && f[7]) {
    double conversion = read_number(row[c::kConversion]);
    if (conversion != 0)
      row[c::kDealCost] = format_real(round_to(read_number(row[c::kAdPrice]) * 100 / conversion, 0));
  }
  return row;
}

}  // namespace yanzhou
