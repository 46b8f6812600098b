#pragma once
// The order import over a file's bytes all in memory, parsed in one stretch from the beginning: the
// reference the tests and fuzz targets hold the program's streamed import, cut into stretches parsed
// side by side, to (offline/order_statistics.h).

#include <functional>
#include <string_view>

#include "base/utf8.h"
#include "offline/order_parser.h"
#include "offline/order_statistics.h"
#include "tables/result_table.h"

namespace yanzhou {

// Lists the orders of the file's bytes (GB18030, or UTF-8 with a byte-order mark or valid throughout) in
// the table (emptied first) and sums them up (how orders are cut: offline/order_parser.h). `stopped` is
// asked before each order.
inline OrderSummary summarize_orders(std::string_view bytes, ResultTable& table,
                                     const std::function<bool()>& stopped) {
  const bool utf8 = bytes.starts_with("\xEF\xBB\xBF") || is_valid_utf8(bytes);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  table.delete_all_rows();
  OrderStretch whole;
  whole.bytes = bytes;
  whole.utf8 = utf8;
  whole.stopped = &stopped;
  const ParsedOrders parsed = parse_orders(whole, &table, nullptr, false);
  OrderSummary summary = parsed.summary;
  summary.capped = parsed.capped;
  return summary;
}

}  // namespace yanzhou
