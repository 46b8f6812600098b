// A reader of one service's replies (chosen when built) on random bytes: no crash, a bounded cost, and
// the classification's promises kept.

#include <cstddef>
#include <cstdint>
#include <string>

#include "collectors/area_collector.h"
#include "collectors/market_reply.h"
#include "collectors/network_collector.h"
#include "collectors/related_word_collector.h"
#include "collectors/service_reply.h"

namespace {

using namespace yanzhou;

#if defined(FUZZ_MARKET)
std::size_t read(const std::string& body) {
  MarketReply reply = read_market_reply(body, {});
  for (const MarketRecord& record : reply.records) {
    if (market_row(record).size() != 11) __builtin_trap();
  }
  if ((reply.kind == ReplyKind::records) != !reply.records.empty()) __builtin_trap();
  return reply.records.size();
}
#else
std::size_t read(const std::string& body) {
#if defined(FUZZ_RELATED)
  const auto fields = related_word_fields();
  ServiceReply reply = read_service_reply(body, {}, "word", fields);
  if (related_word_rows(reply.records).size() != reply.records.size()) __builtin_trap();
#elif defined(FUZZ_NETWORK)
  const auto fields = network_fields();
  ServiceReply reply = read_service_reply(body, {}, "click", fields);
#else
  const auto fields = area_fields();
  ServiceReply reply = read_service_reply(body, {}, "area", fields);
#endif
  if ((reply.kind == ReplyKind::records) != !reply.records.empty()) __builtin_trap();
  for (const RecordValues& values : reply.records) {
    if (values.size() != fields.size()) __builtin_trap();
  }
  return reply.records.size();
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::size_t records = read(body);
  if (records > kMaxReplyRecords) __builtin_trap();
  // White space around the value changes nothing: a reply ending in a line break reads the same.
  if (read(" " + body + "\r\n") != records) __builtin_trap();
  return 0;
}
