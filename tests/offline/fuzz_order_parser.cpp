#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "offline/order_statistics.h"
#include "offline/streamed_file.h"
#include "support/whole_order_summary.h"

// Random bytes as an order file: listed whole, and read from a file cut into stretches parsed side by side,
// which must give the same orders and sums.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  yanzhou::ResultTable table("订单列表框", std::vector<yanzhou::TableColumn>(5), false);
  yanzhou::OrderSummary summary = yanzhou::summarize_orders(bytes, table, nullptr);
  if (static_cast<std::size_t>(table.row_count()) != summary.orders) __builtin_trap();
  yanzhou::order_label_texts(summary);

  const int fd = memfd_create("orders", MFD_CLOEXEC);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) __builtin_trap();
  yanzhou::Result<yanzhou::StreamedFile, yanzhou::FileFailure> file =
      yanzhou::StreamedFile::open("/proc/self/fd/" + std::to_string(fd));
  if (!file) __builtin_trap();
  yanzhou::ResultTable cut_table("订单列表框", std::vector<yanzhou::TableColumn>(5), false);
  const yanzhou::OrderSummary cut = yanzhou::summarize_order_file(*file, cut_table, nullptr, {3, 1});
  // An import past its memory cap ends where its stretch's share of the cap runs out, which depends on
  // the cut: only imports within the caps are compared.
  if (summary.capped != yanzhou::OrderCap::none || cut.capped != yanzhou::OrderCap::none) {
    close(fd);
    return 0;
  }
  if (cut.orders != summary.orders || cut.counts != summary.counts || cut.sums != summary.sums)
    __builtin_trap();
  for (int r = 0; r < table.row_count(); ++r)
    for (int c = 0; c < 5; ++c)
      if (cut_table.cell_text(r, c) != table.cell_text(r, c)) __builtin_trap();
  close(fd);
  return 0;
}
