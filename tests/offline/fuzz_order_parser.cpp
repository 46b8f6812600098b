#include <cstddef>
#include <cstdint>
#include <string>

#include "offline/order_statistics.h"

// Random bytes as an order file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  yanzhou::ResultTable table("订单列表框", std::vector<yanzhou::TableColumn>(5), false);
  yanzhou::OrderSummary summary = yanzhou::summarize_orders(bytes, table, nullptr);
  if (static_cast<std::size_t>(table.row_count()) != summary.orders) __builtin_trap();
  yanzhou::order_label_texts(summary);
  return 0;
}
