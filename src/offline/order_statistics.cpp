#include "offline/order_statistics.h"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <thread>

#include "base/numbers.h"
#include "base/parallel_pieces.h"
#include "base/utf8.h"
#include "jobs/controls/order_page.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "offline/order_parser.h"
#include "offline/streamed_file.h"
#include "sessions/usage_ping.h"
#include "tables/columns/orders.h"
#include "tables/sliced_pass.h"

namespace yanzhou {
namespace {

// How much of a file is read at a time to tell its encoding.
constexpr std::size_t kEncodingPiece = 4 << 20;
// How far behind a cut a line beginning with an order is looked for.
constexpr std::size_t kStartLook = 64 << 10;

// The later stretches' starts of a file cut into `parts`: behind each cut, the first line that begins
// with "=" (or with "\"=", quotes open), read straight from the file. Each start's first 编号 is guessed
// from how many such lines the look holds, so the guess is mostly right in its number of digits.
struct LaterStarts {
  std::vector<OrderStart> starts;
  std::vector<std::size_t> first_numbers;
  double orders_per_byte = 0;  // over the looks
};
LaterStarts later_starts(const StreamedFile& file, std::size_t skipped, std::size_t size, std::size_t parts) {
  LaterStarts later;
  std::string look(kStartLook, '\0');
  std::size_t looked = 0, starting_lines = 0;
  for (std::size_t part = 1; part < parts; ++part) {
    const std::size_t cut = size / parts * part;
    const std::size_t count = std::min(kStartLook, size - cut);
    if (!file.read_at(skipped + cut, look.data(), count)) break;
    const std::string_view seen(look.data(), count);
    std::optional<OrderStart> first;
    std::size_t lines = 0;
    for (std::size_t at = seen.find('\n'); at != std::string_view::npos; at = seen.find('\n', at + 1)) {
      const bool quoted = seen.substr(at + 1, 2) == "\"=";
      if (!quoted && seen.substr(at + 1, 1) != "=") continue;
      ++lines;
      if (!first) first = OrderStart{cut + at + (quoted ? 2 : 1), quoted};
    }
    looked += count;
    starting_lines += lines;
    if (!first || (!later.starts.empty() && first->at <= later.starts.back().at)) continue;
    assert(seen[first->at - cut] == '=');  // a guess is an "=" at a line's start (behind a quote or not)
    later.starts.push_back(*first);
    later.first_numbers.push_back(static_cast<std::size_t>(static_cast<double>(first->at) * lines / count) +
                                  1);
  }
  if (looked > 0) later.orders_per_byte = static_cast<double>(starting_lines) / static_cast<double>(looked);
  return later;
}

// Adds a later stretch's orders behind those of the table: their 编号 set where the guess was wrong,
// their amounts summed in the file's order; as many as the row cap leaves room for. Tells whether the
// merge goes on behind it.
bool append_stretch(ParsedOrders& stretch, std::vector<PackedCells>& rows, std::size_t guessed_first,
                    ResultTable& table, OrderSummary& summary) {
  if (rows.size() > kMaxOrderRows - summary.orders) {
    rows.resize(kMaxOrderRows - summary.orders);
    stretch.capped = OrderCap::rows;
  }
  if (guessed_first != summary.orders + 1) {
    std::array<char, 24> number;
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i].set(columns::orders::kNumber, order_number_text(summary.orders + i + 1, number));
  }
  const std::size_t kept = rows.size();
  assert(stretch.holds.size() >= kept && summary.orders + kept <= kMaxOrderRows);
  append_in_slices(table, std::move(rows));
  summary.orders += kept;
  std::size_t paid = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    const unsigned holds = stretch.holds[i];
    if (holds == 0) continue;
    for (std::size_t s = 0; s < kOrderStatuses.size(); ++s) {
      if (!(holds & (1u << s))) continue;
      ++summary.counts[s];
      summary.sums[s] += stretch.paid[paid];
    }
    ++paid;
  }
  assert(paid <= stretch.paid.size());
  if (stretch.capped != OrderCap::none) summary.capped = stretch.capped;
  return stretch.capped == OrderCap::none;
}

// Room for the orders the looks promise and a little more (without looks, for as many as the caps allow):
// never copied as the table grows, and what stays unused is never touched, so it costs no memory. A file
// whose looks promise more than one order in 16 bytes does not get it.
void reserve_order_rows(ResultTable& table, const LaterStarts& later, std::size_t size) {
  const std::size_t capped_rows = std::min(
      kMaxOrderRows, std::max(kOrderTableAllowance, kOrderTableBytesPerByte * size) / least_order_row_cost());
  auto locked = table.lock();
  locked.reserve_rows(std::min({later.starts.empty() ? capped_rows
                                                     : static_cast<std::size_t>(later.orders_per_byte * 1.05 *
                                                                                static_cast<double>(size)),
                                size / 16, capped_rows}));
}

}  // namespace

OrderSummary summarize_order_file(StreamedFile& file, ResultTable& table,
                                  const std::function<bool()>& stopped, const OrderFileSplit& split) {
  std::string_view bytes = file.bytes();
  file.load_to(3);
  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  // A first pass tells the encoding, a piece at a time straight from the file (a file that cannot be read
  // through is read as GB18030).
  bool utf8 = bom;
  if (!bom) {
    const Result<bool, FileFailure> valid =
        file.scan_in_pieces(kEncodingPiece, [](std::string_view piece) { return is_valid_utf8(piece); });
    utf8 = valid && *valid;
  }
  const std::size_t skipped = bom ? 3 : 0;
  bytes.remove_prefix(skipped);

  // The later stretches are parsed on threads of their own, each through a reader of its own.
  const std::size_t most = bytes.size() / std::max<std::size_t>(split.min_bytes, 1);
  const std::size_t parts =
      split.parts ? std::clamp<std::size_t>(most, 1, split.parts) : threads_for(most, 8);
  LaterStarts later = later_starts(file, skipped, bytes.size(), parts);
  std::vector<StreamedFile> readers;
  for (std::size_t i = 0; i < later.starts.size(); ++i) {
    Result<StreamedFile, FileFailure> reader = file.another_reader();
    if (!reader) break;
    readers.push_back(std::move(*reader));
  }
  later.starts.resize(readers.size());
  const std::span<const OrderStart> starts(later.starts);
  std::vector<ParsedOrders> parsed(starts.size());
  std::vector<std::vector<PackedCells>> rows(starts.size());
  StretchChain chain(starts.size());
  OrderStretch whole;
  whole.bytes = bytes;
  whole.utf8 = utf8;
  whole.skipped = skipped;
  whole.stopped = &stopped;
  whole.chain = &chain;
  auto parse_part = [&, stretch = whole](std::size_t i) mutable {
    stretch.file = &readers[i];
    stretch.bytes = readers[i].bytes().substr(skipped);
    stretch.start = starts[i];
    stretch.later = starts.subspan(i + 1);
    stretch.index = i;
    stretch.first_number = later.first_numbers[i];
    parsed[i] = parse_orders(stretch, nullptr, &rows[i], true);
  };
  std::vector<std::jthread> threads;
  std::vector<std::size_t> unstarted;  // parts whose thread the system refused: parsed here afterwards,
                                       // those on the one pass
  for (std::size_t i = 0; i < starts.size(); ++i) {
    try {
      threads.emplace_back([parse_part, i]() mutable { parse_part(i); });
    } catch (const std::system_error&) {
      unstarted.push_back(i);
    }
  }
  if (!unstarted.empty()) chain.stop_waiting();  // one waiting on a part parsed afterwards would never wake

  table.delete_all_rows();
  reserve_order_rows(table, later, bytes.size());
  OrderStretch first = whole;
  first.file = &file;
  first.later = starts;
  const ParsedOrders from_start = parse_orders(first, &table, nullptr, false);
  threads.clear();  // joined
  for (std::size_t i : unstarted)
    if (chain.on_chain(i)) parse_part(i);
  OrderSummary summary = from_start.summary;
  summary.capped = from_start.capped;
  // The stretches in the file's order, each from where the one before it ended.
  for (std::optional<std::size_t> next = from_start.ended_at; next;) {
    // Its start is where the stretch before it ended, reached there in the state it was guessed in: the
    // start joined the chain and was never dropped.
    assert(*next < parsed.size() && chain.on_chain(*next) && !parsed[*next].dropped);
    if (!append_stretch(parsed[*next], rows[*next], later.first_numbers[*next], table, summary)) break;
    const std::optional<std::size_t> ended_at = parsed[*next].ended_at;
    next = ended_at ? std::optional(*next + 1 + *ended_at) : std::nullopt;
  }
  return summary;
}

std::string order_cap_text(OrderCap cap) {
  switch (cap) {
    case OrderCap::rows:
      return "订单数已达上限" + std::to_string(kMaxOrderRows) + "条，导入到此为止，已读取的订单保留";
    case OrderCap::bytes:
      return "订单文件的订单过于密集：表格已达文件大小的" + std::to_string(kOrderTableBytesPerByte) +
             "倍，导入到此为止，已读取的订单保留";
    case OrderCap::none:
      break;
  }
  return {};
}

std::array<std::string, 7> order_label_texts(const OrderSummary& summary) {
  auto line = [&](std::size_t status) {
    return std::string(kOrderStatuses[status]) + std::to_string(summary.counts[status]) + "笔  总金额：" +
           format_real(summary.sums[status]);
  };
  return {"共有" + std::to_string(summary.orders) + "条商品信息",
          line(3),  // 交易成功
          line(0),  // 卖家已发货
          line(1),  // 买家已付款
          line(2),  // 交易关闭
          line(4),  // 等待买家付款
          "支付宝待确认款项：" + format_real(summary.sums[1] + summary.sums[0]) + "元"};
}

void start_order_statistics(WindowModel& window, JobControl& jobs, const ServiceConfig& config) {
  std::optional<std::string> path = window.open_file("*.csv");
  if (!path) return;
  // Reading a big file and the usage ping happen on the worker: the window never waits for either.
  jobs.start_job(JobKind::order, window, [&window, &jobs, config, path = *path] {
    Result<StreamedFile, FileFailure> opened = StreamedFile::open(path);
    if (!opened || opened->bytes().empty()) {
      window.show_message("导入失败");
      return;
    }
    usage_ping(config, CounterId::order);
    std::lock_guard lock(jobs.lock_of(JobKind::order));
    OrderSummary summary;
    {
      StreamedFile file = std::move(*opened);  // let go of before the labels are written
      summary = summarize_order_file(file, window.table(controls::orders::kTable),
                                     [&] { return jobs.stop_marker_raised(); });
    }
    std::array<std::string, 7> labels = order_label_texts(summary);
    for (std::size_t i = 0; i < labels.size(); ++i) window.set_text(controls::orders::kLabels[i], labels[i]);
    if (summary.capped != OrderCap::none) window.show_message(order_cap_text(summary.capped));
    window.show_message("整合完毕");
  });
}

}  // namespace yanzhou
