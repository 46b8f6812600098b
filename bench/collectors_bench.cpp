// The collectors' reply reading: a 1,000-record reply of the simulator parsed as JSON into table rows
// (market, and the advertising platform's percent-encoded related-word report), and the market duplicate
// check against a table that already holds 10,000 to 1,000,000 rows (per keyword of 1,000 records, all new
// words).

#include <benchmark/benchmark.h>

#include "collectors/keyword_rows.h"
#include "collectors/market_reply.h"
#include "collectors/related_word_collector.h"
#include "sim/ad_data.h"
#include "sim/market_data.h"
#include "tables/columns/market.h"
#include "web/codecs.h"

namespace {

std::string thousand_records() {
  yanzhou::sim::MarketQuery query{"连衣裙", "2026-12-12|2026-12-12", "recent1", "0"};
  return yanzhou::sim::market_reply(query, 1000, 1);
}

void BM_MarketReplyToRows(benchmark::State& state) {
  const std::string reply = thousand_records();
  for (auto _ : state) {
    yanzhou::MarketReply read = yanzhou::read_market_reply(reply, {});
    std::size_t cells = 0;
    for (const yanzhou::MarketRecord& record : read.records) cells += yanzhou::market_row(record).size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["records"] = 1000;
}
BENCHMARK(BM_MarketReplyToRows)->Unit(benchmark::kMillisecond);

void BM_MarketReplyRecordsOnly(benchmark::State& state) {
  const std::string reply = thousand_records();
  for (auto _ : state) benchmark::DoNotOptimize(yanzhou::read_market_reply(reply, {}));
}
BENCHMARK(BM_MarketReplyRecordsOnly)->Unit(benchmark::kMillisecond);

// As the related-word collector receives it: percent-encoded, decoded as UTF-8, read into rows.
void BM_AdReportToRows(benchmark::State& state) {
  const std::string reply =
      yanzhou::sim::percent_encode(yanzhou::sim::related_bidword_json("连衣裙", "2026-12-12", 1000, 1));
  for (auto _ : state) {
    std::size_t cells = 0;
    yanzhou::ServiceReply read = yanzhou::read_service_reply(yanzhou::url_decode(reply, true), {}, "word",
                                                             yanzhou::related_word_fields());
    for (const auto& row : yanzhou::related_word_rows(read.records)) cells += row.size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["records"] = 1000;
}
BENCHMARK(BM_AdReportToRows)->Unit(benchmark::kMillisecond);

// A keyword's 1,000 rows checked against the table and appended, the table already holding N rows.
void BM_DuplicateCheckPerKeyword(benchmark::State& state) {
  namespace col = yanzhou::columns::market;
  const auto existing = static_cast<int>(state.range(0));
  yanzhou::ResultTable table("市场行情列表框", std::vector<yanzhou::TableColumn>(11));
  {
    auto locked = table.lock();
    for (int i = 0; i < existing; ++i) {
      std::vector<std::string> row(11);
      row[col::kKeyword] = "已有词" + std::to_string(i);
      locked.append_row(row);
    }
  }
  auto locked = table.lock();
  yanzhou::KeywordRows known(locked, col::kKeyword);
  long next = 0;
  for (auto _ : state) {
    for (int r = 0; r < 1000; ++r) {
      std::vector<std::string> row(11);
      row[col::kKeyword] = "新词" + std::to_string(next++);
      if (known.contains(locked, row[col::kKeyword])) continue;
      known.add(locked, locked.append_row(row));
    }
  }
}
BENCHMARK(BM_DuplicateCheckPerKeyword)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
