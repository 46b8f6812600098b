#pragma once
// Order statistics: an order export file listed in 订单列表框 and summed up by status.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "tables/result_table.h"

namespace yanzhou {

class StreamedFile;

class JobControl;
class WindowModel;
struct ServiceConfig;

// The five statuses in the order the sums are kept: 卖家已发货, 买家已付款, 交易关闭, 交易成功, 等待买家付款.
inline constexpr std::array<std::string_view, 5> kOrderStatuses = {"卖家已发货", "买家已付款", "交易关闭",
                                                                   "交易成功", "等待买家付款"};

// What one import may hold. Rows: what the table can number (its rows are ints) with room to spare.
// Memory: the table's rows, as they cost it (offline/order_parser.cpp), at most kOrderTableBytesPerByte
// bytes per byte of the file (kOrderTableAllowance for a small one): a file whose every byte starts an
// order cannot make a gigabyte of rows out of 16 MiB. Three, so that with the file's pages passing
// through and the allocator's slack the program grows by less than four bytes per byte; a store's export
// needs less than one. Past either cap, the import ends there and keeps the orders before. A big file's
// stretches, parsed side by side, each hold to the byte cap over their own bytes: a file denser than the
// cap ends at the first stretch that passes it, so where it ends depends on how the file was cut; a file
// within the caps gives the same orders however it is cut.
inline constexpr std::size_t kMaxOrderRows = 10'000'000;
inline constexpr std::size_t kOrderTableBytesPerByte = 3;
inline constexpr std::size_t kOrderTableAllowance = 1 << 20;

enum class OrderCap {
  none,
  rows,   // kMaxOrderRows orders were listed
  bytes,  // the table reached kOrderTableBytesPerByte bytes per byte of the file
};

struct OrderSummary {
  std::size_t orders = 0;
  std::array<std::size_t, 5> counts{};
  std::array<double, 5> sums{};
  OrderCap capped = OrderCap::none;  // the import ended at a cap: the orders before it are listed
};

// The seller's text for an import that ended at a cap, naming it; empty for none.
std::string order_cap_text(OrderCap cap);

// How a big file is cut to be parsed side by side: into at most `parts` stretches (0: one per core) of at
// least `min_bytes` each.
struct OrderFileSplit {
  std::size_t parts = 0;
  std::size_t min_bytes = 16 << 20;
};

// Lists the orders of a file (GB18030, or UTF-8 with a byte-order mark or valid throughout, found by a
// first pass) in the table (emptied first) and sums them up (how orders are cut: offline/order_parser.h).
// `stopped` is asked before each order. The file is read as it goes: the bytes are read in ahead of the
// parsing and given back behind it, so a big file never stays in memory whole. The orders, their 编号 and
// the sums are those of one pass from the beginning, however the file is cut.
OrderSummary summarize_order_file(StreamedFile& file, ResultTable& table,
                                  const std::function<bool()>& stopped, const OrderFileSplit& split = {});

// The seven label texts of a summary.
std::array<std::string, 7> order_label_texts(const OrderSummary& summary);

// The button 订单导入按钮: the file dialog ("*.csv"), "导入失败" for an empty or unreadable file, the usage
// ping, then the run on a worker under the order job lock, ending with "整合完毕".
void start_order_statistics(WindowModel& window, JobControl& jobs, const ServiceConfig& config);

}  // namespace yanzhou
