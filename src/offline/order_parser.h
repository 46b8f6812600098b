#pragma once
// The parsing of an order export file, one stretch of it at a time: the orders its tokenizer cuts
// (offline/order_tokenizer.h: an order behind every "=", its fields cut at ",", the quotes then removed)
// listed as rows and summed up. A big file is cut into stretches parsed side by side: each later stretch
// begins at an "=" taken as an order start in a guessed state, and the stretch before it ends there only
// when it reaches that "=" in exactly that state (offline/stretch_chain.h), so the orders are those of
// one pass from the beginning.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "offline/order_statistics.h"
#include "offline/order_tokenizer.h"
#include "offline/stretch_chain.h"
#include "tables/packed_cells.h"
#include "tables/result_table.h"

namespace yanzhou {

class StreamedFile;

struct OrderStretch {
  // The file's bytes (a byte-order mark skipped), as `file` holds them; UTF-8 when `utf8`, else GB18030.
  std::string_view bytes;
  bool utf8 = false;
  // The file they are read from as the parsing goes (bytes().substr(skipped) is `bytes`), filled in ahead
  // of the parsing and given back behind it; none when `bytes` are all in memory.
  StreamedFile* file = nullptr;
  std::size_t skipped = 0;
  // Where the stretch starts; none: at the file's beginning, whose title before the first "=" is no order.
  std::optional<OrderStart> start;
  std::span<const OrderStart> later;               // the later stretches' starts, in order
  StretchChain* chain = nullptr;                   // none: parsed alone
  std::size_t index = StretchChain::kFirst;        // of its start; `later` are the starts behind it
  std::size_t first_number = 1;                    // the 编号 of the stretch's first order
  const std::function<bool()>* stopped = nullptr;  // asked before each order
  // The table the stretch may fill (order_statistics.h): this many bytes per byte from where it starts to
  // the later start it has reached (or the end), at least `table_allowance`; and at most kMaxOrderRows
  // orders. So stretches side by side hold no more together than the file's one pass may.
  std::size_t table_bytes_per_byte = kOrderTableBytesPerByte;
  std::size_t table_allowance = kOrderTableAllowance;
};

struct ParsedOrders {
  OrderSummary summary;
  // Per order, in order: the statuses it holds (bit s for kOrderStatuses[s]); and per order with a listed
  // status its amount, so sums over several stretches are added in the file's order, and a stretch cut
  // short at the row cap is summed as far as it is kept. Kept only when asked.
  std::vector<unsigned char> holds;
  std::vector<double> paid;
  OrderCap capped = OrderCap::none;     // the stretch ended at a cap, before the order that passed it
  std::optional<std::size_t> ended_at;  // the index in `later` of the start the stretch ended at
  bool dropped = false;                 // its start was a wrong guess: it stopped, its orders let go
};

// What the table's row of one order costs at least, counted as the caps count it.
std::size_t least_order_row_cost();

// The 编号 text of an order, made in `buffer`.
std::string_view order_number_text(std::size_t number, std::array<char, 24>& buffer);

// Parses a stretch, its orders appended to `table` (a batch under each lock, so the window reading the
// table never waits long) or else to `rows`.
ParsedOrders parse_orders(const OrderStretch& stretch, ResultTable* table, std::vector<PackedCells>* rows,
                          bool keep_amounts);

}  // namespace yanzhou
