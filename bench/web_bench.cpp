// Reading a large reply: a find-all of a lazy field pattern over a 5 MB market-style reply, reading every
// match afterwards, and percent-decoding a 5 MB advertising-style reply with UTF-8 conversion.

#include <benchmark/benchmark.h>

#include <string>

#include "support/pattern_matcher.h"
#include "web/codecs.h"

namespace {

constexpr std::size_t kReplyBytes = 5u << 20;

// A JSON reply of records like the market service sends, about 5 MB.
const std::string& market_reply() {
  static const std::string reply = [] {
    std::string text = "{\"data\":[";
    for (int i = 0; text.size() < kReplyBytes; ++i) {
      text += "{\"keyword\":\"连衣裙女" + std::to_string(i) +
              "\",\"suv\":" + std::to_string(1000 + i % 9000) + ",\"clickRate\":0.0" +
              std::to_string(i % 97) + ",\"onlineGoodsCnt\":" + std::to_string(i * 7) +
              ",\"p4pAmt\":" + std::to_string(i % 5000) + "},";
    }
    text += "]}";
    return text;
  }();
  return reply;
}

const std::string& encoded_reply() {
  static const std::string reply = [] {
    std::string plain;
    while (plain.size() < kReplyBytes / 3) plain += "{\"word\":\"连衣裙\",\"impression\":\"1234\"},";
    return yanzhou::url_encode(plain, true, true);
  }();
  return reply;
}

void BM_FindAllLazyPattern(benchmark::State& state) {
  const std::string& reply = market_reply();
  std::size_t matches = 0;
  for (auto _ : state) {
    yanzhou::PatternMatcher matcher;
    matcher.search(R"re("keyword":"(.*?)")re", reply);
    matches = matcher.match_count();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_FindAllLazyPattern)->Unit(benchmark::kMillisecond);

// Reading the first N matches after one search: the cost per read stays constant.
void BM_ReadMatches(benchmark::State& state) {
  yanzhou::PatternMatcher matcher;
  matcher.search(R"re("keyword":"(.*?)")re", market_reply());
  const long count = std::min<long>(state.range(0), static_cast<long>(matcher.match_count()));
  for (auto _ : state) {
    std::size_t total = 0;
    for (long n = 1; n <= count; ++n) total += matcher.submatch_text(n, 1).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_ReadMatches)->RangeMultiplier(4)->Range(1024, 65536)->Complexity(benchmark::oN);

void BM_UrlDecodeUtf8(benchmark::State& state) {
  const std::string& reply = encoded_reply();
  for (auto _ : state) {
    std::string decoded = yanzhou::url_decode(reply, true);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_UrlDecodeUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
