// Screening a million rows: the market thresholds with a delete list, "去重" of derived words (with the
// literal substring rule as reference up to 20,000 rows) and "筛选" with a 100-word list.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "screening/derived_words.h"
#include "screening/market_screening.h"
#include "screening/word_matcher.h"
#include "sim/market_data.h"
#include "support/literal_rules.h"

namespace {

using yanzhou::ResultTable;

std::size_t heap_in_use() {
  return mallinfo2().uordblks;
}

// Derived words as the ad platform gives them: the related words of many bid words, overlapping a lot.
std::vector<std::string> derived_words(std::size_t count) {
  static const char* const kBids[] = {"连衣裙", "半身裙", "T恤",  "衬衫", "牛仔裤",
                                      "卫衣",   "外套",   "毛衣", "风衣", "短裤"};
  std::vector<std::string> words;
  words.reserve(count);
  std::mt19937 random(3);
  for (int round = 0; words.size() < count; ++round) {
    std::string bid = std::string(kBids[round % 10]) + (round >= 10 ? std::to_string(round) : "");
    for (std::string& word : yanzhou::sim::related_words(bid, 200)) {
      if (words.size() == count) break;
      words.push_back(std::move(word));
    }
  }
  std::shuffle(words.begin(), words.end(), random);
  return words;
}

std::unique_ptr<ResultTable> derived_table(const std::vector<std::string>& words) {
  auto table = std::make_unique<ResultTable>(
      "直通车衍生词列表", std::vector<yanzhou::TableColumn>{{"编号", 50}, {"关键词", 100}});
  auto locked = table->lock();
  for (std::size_t i = 0; i < words.size(); ++i)
    locked.append_row(std::vector<std::string>{std::to_string(i + 1), words[i]});
  return table;
}

void BM_MarketScreening(benchmark::State& state) {
  std::vector<std::string> words = derived_words(1000000);
  std::mt19937 random(1);
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<ResultTable>("市场行情列表框", std::vector<yanzhou::TableColumn>(11));
    {
      auto locked = table->lock();
      for (std::size_t i = 0; i < words.size(); ++i) {
        std::vector<std::string> cells(11);
        cells[0] = std::to_string(i + 1);
        cells[1] = words[i];
        cells[2] = std::to_string(random() % 20000);
        cells[7] = std::to_string(random() % 500 / 100.0);
        cells[8] = std::to_string(random() % 2000 / 100.0).append("%");
        locked.append_row(cells);
      }
    }
    yanzhou::MarketLimits limits;
    limits.min_rate = 2;
    limits.min_popularity = 300;
    limits.highest_price = 4;
    limits.shortest = 4;
    limits.longest = 30;
    limits.delete_words = {"男", "童", "孕妇", "大码", "", "二手", "包邮", "批发", "定制", "样品"};
    state.ResumeTiming();
    benchmark::DoNotOptimize(yanzhou::screen_market_rows(*table, limits));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MarketScreening)->Unit(benchmark::kMillisecond)->Iterations(2);

// 去重 of a table of `words`, made anew (untimed) for each round.
void dedupe_rounds(benchmark::State& state, const std::vector<std::string>& words) {
  std::size_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = derived_table(words);
    state.ResumeTiming();
    removed = static_cast<std::size_t>(yanzhou::dedupe_derived_words(*table).removed);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.counters["removed"] = static_cast<double>(removed);
}

void BM_Dedupe(benchmark::State& state) {
  dedupe_rounds(state, derived_words(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_Dedupe)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A list shaped as a long run leaves it: of every ten words three repeat an earlier word and two are a piece
// of one (a run of its characters), the rest the platform's words as above.
std::vector<std::string> seller_shaped_words(std::size_t count) {
  std::vector<std::string> fresh = derived_words(count);
  std::vector<std::string> words;
  words.reserve(count);
  std::mt19937 random(9);
  for (std::size_t i = 0; words.size() < count; ++i) {
    const unsigned kind = words.empty() ? 9 : random() % 10;
    if (kind < 3) {
      words.push_back(words[random() % words.size()]);
    } else if (kind < 5) {
      const std::string whole = words[random() % words.size()];
      std::vector<std::size_t> starts;  // where its characters begin, and its end
      for (std::size_t b = 0; b < whole.size(); ++b)
        if ((static_cast<unsigned char>(whole[b]) & 0xC0) != 0x80) starts.push_back(b);
      starts.push_back(whole.size());
      const std::size_t from = random() % (starts.size() - 1);
      const std::size_t to = from + 1 + random() % (starts.size() - 1 - from);
      words.push_back(whole.substr(starts[from], starts[to] - starts[from]));
    } else {
      words.push_back(fresh[i % fresh.size()]);
    }
  }
  return words;
}

void BM_DedupeSellerShaped(benchmark::State& state) {
  dedupe_rounds(state, seller_shaped_words(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_DedupeSellerShaped)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DedupeLiteral(benchmark::State& state) {
  std::vector<std::string> words = derived_words(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(yanzhou::literal_dedupe_removals(words));
}
BENCHMARK(BM_DedupeLiteral)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DedupeRemovalsOnly(benchmark::State& state) {
  std::vector<std::string> words = derived_words(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(yanzhou::dedupe_removals(words));
}
BENCHMARK(BM_DedupeRemovalsOnly)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DerivedScreening(benchmark::State& state) {
  std::vector<std::string> words = derived_words(1000000);
  std::vector<std::string> list;
  for (int i = 0; i < 100; ++i) list.push_back("词" + std::to_string(i) + (i % 2 ? "款" : ""));
  list[7] = "男";
  for (auto _ : state) {
    state.PauseTiming();
    auto table = derived_table(words);
    state.ResumeTiming();
    bool first = true;
    yanzhou::screen_derived_words(*table, [&]() -> std::optional<std::vector<std::string>> {
      if (!first) return std::nullopt;
      first = false;
      return list;
    });
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DerivedScreening)->Unit(benchmark::kMillisecond)->Iterations(2);

// The delete-word matcher of a 50,000-word list of three Chinese characters each: the memory its automaton
// takes (heap growth while it is built) and the time to build it and to test a million keywords.
void BM_DeleteWordMatcher(benchmark::State& state) {
  std::vector<std::string> list;
  std::mt19937 random(5);
  for (int i = 0; i < 50000; ++i) {
    std::string word;
    for (int c = 0; c < 3; ++c) {
      char32_t code = 0x4E00 + random() % 3000;
      word += static_cast<char>(0xE0 | (code >> 12));
      word += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      word += static_cast<char>(0x80 | (code & 0x3F));
    }
    list.push_back(word);
  }
  std::vector<std::string> keywords = derived_words(1000000);
  std::size_t hits = 0;
  for (auto _ : state) {
    std::size_t before = heap_in_use();
    yanzhou::WordMatcher matcher(list);
    state.counters["matcher_MB"] = static_cast<double>(heap_in_use() - before) / (1 << 20);
    for (const std::string& keyword : keywords) hits += matcher.contains_any(keyword);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_DeleteWordMatcher)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
