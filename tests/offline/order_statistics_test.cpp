#include "offline/order_statistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "base/utf8.h"
#include "jobs/controls/order_page.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "offline/order_parser.h"
#include "offline/streamed_file.h"
#include "offline/text_file.h"
#include "sessions/service_config.h"
#include "support/temp_path.h"
#include "support/whole_order_summary.h"
#include "tables/table_export.h"

namespace yanzhou {
namespace {

const std::string kFixtures = OFFLINE_FIXTURES;

TEST(OrderStatistics, GbkAndUtf8FilesGiveTheSameOrders) {
  for (const char* name : {"/orders-gbk.csv", "/orders-utf8.csv"}) {
    SCOPED_TRACE(name);
    Result<std::string, FileFailure> bytes = read_file_bytes(kFixtures + name);
    ASSERT_TRUE(bytes);
    ResultTable table("订单列表框", std::vector<TableColumn>(5), false);
    OrderSummary summary = summarize_orders(*bytes, table, nullptr);
    EXPECT_EQ(summary.orders, 6u);
    ASSERT_EQ(table.row_count(), 6);
    EXPECT_EQ(table.cell_text(0, 1), "买家甲");
    EXPECT_EQ(table.cell_text(0, 2), "1001");
    EXPECT_EQ(table.cell_text(1, 4), "卖家已发货");  // the quoted address and message hold commas
    EXPECT_EQ(table.cell_text(2, 4), "买家已付款");  // the quoted message holds an "="
    EXPECT_EQ(table.cell_text(3, 3), "待定");        // shown as it is, summed as 0
    EXPECT_EQ(table.cell_text(5, 3), "5");           // a line short of 11 fields
    EXPECT_EQ(table.cell_text(5, 4), "");
    EXPECT_EQ(table.cell_text(5, 0), "6");
    const std::array<std::string, 7> labels = {
        "共有6条商品信息",           "交易成功1笔  总金额：100", "卖家已发货1笔  总金额：50.5",
        "买家已付款1笔  总金额：20", "交易关闭1笔  总金额：0",   "等待买家付款1笔  总金额：10",
        "支付宝待确认款项：70.5元"};
    EXPECT_EQ(order_label_texts(summary), labels);
  }
}

// A file read as it goes, its bytes given back behind the parsing, gives what its bytes in memory
// give: small fixtures, and files of many release windows in both encodings, with a BOM, whose pieces end
// inside characters.
TEST(OrderStatistics, AStreamedFileGivesWhatItsBytesGive) {
  std::vector<std::string> paths = {kFixtures + "/orders-gbk.csv", kFixtures + "/orders-utf8.csv"};
  const std::string big = testing::temp_path("yanzhou-orders-big.csv").string();
  enum class Form { gbk, utf8, utf8_with_bom };
  for (Form form : {Form::gbk, Form::utf8, Form::utf8_with_bom}) {
    std::string text =
        (form == Form::utf8_with_bom ? "\xEF\xBB\xBF" : "") + std::string("订单编号,买家会员名,...\r\n");
    for (int i = 0; i < 250000; ++i) {
      text += "=\"" + std::to_string(100000000 + i) + "\",买家" + std::to_string(i % 977) +
              ",a,b,\"地址,省份\",c,d,e," + std::to_string(i % 300) + "." + std::to_string(i % 10) + ",f," +
              (i % 3 ? "交易成功" : "卖家已发货") + "\r\n";
    }
    std::ofstream(big, std::ios::binary) << (form == Form::gbk ? to_gb18030(text) : text);
    const Result<std::string, FileFailure> bytes = read_file_bytes(big);
    ASSERT_TRUE(bytes && bytes->size() > 3 * (4u << 20));  // several release windows
    for (const std::string& path : {paths[0], paths[1], big}) {
      SCOPED_TRACE(path + " form " + std::to_string(static_cast<int>(form)));
      ResultTable from_bytes("订单列表框", std::vector<TableColumn>(5), false);
      ResultTable from_map("订单列表框", std::vector<TableColumn>(5), false);
      const OrderSummary expected = summarize_orders(*read_file_bytes(path), from_bytes, nullptr);
      Result<StreamedFile, FileFailure> file = StreamedFile::open(path);
      ASSERT_TRUE(file);
      const OrderSummary summary = summarize_order_file(*file, from_map, nullptr);
      if (path == big) {
        EXPECT_EQ(expected.orders, 250000u);
      }
      EXPECT_EQ(summary.orders, expected.orders);
      EXPECT_EQ(summary.counts, expected.counts);
      EXPECT_EQ(summary.sums, expected.sums);
      ASSERT_EQ(from_map.row_count(), from_bytes.row_count());
      for (int r = 0; r < from_map.row_count(); r += 997) {
        for (int c = 0; c < 5; ++c) EXPECT_EQ(from_map.cell_text(r, c), from_bytes.cell_text(r, c));
      }
      EXPECT_EQ(from_map.cell_text(from_map.row_count() - 1, 4),
                from_bytes.cell_text(from_bytes.row_count() - 1, 4));
    }
  }
  std::filesystem::remove(big);
  const auto gone = StreamedFile::open(big);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.fault().kind, FileFailure::cannot_open);
  EXPECT_EQ(gone.fault().detail, std::strerror(ENOENT));
  const auto bytes_gone = read_file_bytes(big);
  ASSERT_FALSE(bytes_gone);
  EXPECT_EQ(bytes_gone.fault().kind, FileFailure::cannot_open);
  const auto folder = StreamedFile::open(std::filesystem::temp_directory_path().string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.fault().kind, FileFailure::not_a_file);
}

// A file cut into stretches parsed side by side gives the orders, 编号 and sums of one pass from its
// beginning: files full of lines that look like order starts but are not (inside quoted fields, or behind
// a quote that closes one), cut into 2 to 8 stretches at every kind of place.
TEST(OrderStatistics, StretchesParsedSideBySideGiveOnePass) {
  const std::string path = testing::temp_path("yanzhou-orders-cut.csv").string();
  std::mt19937 random(7);
  const std::string statuses[] = {"交易成功", "卖家已发货", "买家已付款", "交易关闭", "等待买家付款", "其他"};
  for (int round = 0; round < 12; ++round) {
    std::string text = "订单编号,买家会员名\r\n";
    for (int i = 0; i < 400; ++i) {
      const std::string rest = ",买家" + std::to_string(random() % 50) + ",,,,,,," +
                               std::to_string(random() % 1000) + "." + std::to_string(random() % 100) + ",," +
                               statuses[random() % 6];
      switch (random() % 6) {
        case 0:
          text += "=\"" + std::to_string(i) + "\"" + rest;
          break;
        case 1:
          text += "\"=\"\"" + std::to_string(i) + "\"\"\"" + rest;
          break;
        case 2:
          text += "=" + std::to_string(i) + rest + ",\"note\n=fake,x\n\"=\"\"y\"\"\"\n,z\"";
          break;
        case 3:
          text += "=" + std::to_string(i) + rest + ",\"closed\n\"=" + std::to_string(i) + "b" + rest;
          break;
        case 4:
          text += "=" + std::to_string(i) + rest + ",x\"y,\"a\"\"\nb\"";
          break;
        default:
          text += "=" + std::to_string(i) + ",\"地址,=省\"" + rest;
          break;
      }
      text += "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    ResultTable expected_table("订单列表框", std::vector<TableColumn>(5), false);
    const OrderSummary expected = summarize_orders(text, expected_table, nullptr);
    for (std::size_t parts : {2, 3, 5, 8}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(parts) + " stretches");
      Result<StreamedFile, FileFailure> file = StreamedFile::open(path);
      ASSERT_TRUE(file);
      ResultTable table("订单列表框", std::vector<TableColumn>(5), false);
      const OrderSummary summary = summarize_order_file(*file, table, nullptr, {parts, 1});
      EXPECT_EQ(summary.orders, expected.orders);
      EXPECT_EQ(summary.counts, expected.counts);
      EXPECT_EQ(summary.sums, expected.sums);  // added in the same order, to the last bit
      ASSERT_EQ(table.row_count(), expected_table.row_count());
      for (int r = 0; r < table.row_count(); ++r)
        for (int c = 0; c < 5; ++c) ASSERT_EQ(table.cell_text(r, c), expected_table.cell_text(r, c)) << r;
    }
  }
  // Stopped at once, no stretch adds an order.
  Result<StreamedFile, FileFailure> file = StreamedFile::open(path);
  ASSERT_TRUE(file);
  ResultTable table("订单列表框", std::vector<TableColumn>(5), false);
  EXPECT_EQ(summarize_order_file(*file, table, [] { return true; }, {4, 1}).orders, 0u);
  EXPECT_EQ(table.row_count(), 0);
  std::filesystem::remove(path);
}

// A stretch on the one pass drops the later starts it passes, at once or as soon as it is known to be on
// it, and a stretch from a dropped start stops and lets go of its orders.
TEST(OrderStatistics, StretchesFromWrongGuessesAreDropped) {
  {
    StretchChain chain(5);
    chain.stop_waiting();  // what stretches not yet known to be on the pass did is kept for later
    chain.passed(1, 2);
    chain.ended(1, 3);
    chain.passed(3, 4);
    EXPECT_FALSE(chain.dropped(2) || chain.dropped(4) || chain.on_chain(1) || chain.on_chain(3));
    chain.passed(StretchChain::kFirst, 0);
    chain.ended(StretchChain::kFirst, 1);
    EXPECT_TRUE(chain.dropped(0) && chain.dropped(2) && chain.dropped(4));
    EXPECT_TRUE(chain.on_chain(1) && chain.on_chain(3));
    EXPECT_FALSE(chain.dropped(1) || chain.dropped(3) || chain.on_chain(0) || chain.on_chain(2));
  }
  // A stretch not yet known to be on the pass waits where it passes a start, until it is known to be on
  // it or dropped.
  for (const bool on_pass : {true, false}) {
    StretchChain chain(3);
    std::atomic<bool> went_on = false;
    std::jthread later([&] {
      chain.passed(0, 1);
      went_on = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(went_on);
    if (on_pass) {
      chain.ended(StretchChain::kFirst, 0);
    } else {
      chain.passed(StretchChain::kFirst, 0);
    }
    later.join();
    EXPECT_EQ(chain.on_chain(0), on_pass);
    EXPECT_EQ(chain.dropped(0), !on_pass);
    EXPECT_EQ(chain.dropped(1), on_pass);  // passed by a stretch on the pass
    EXPECT_FALSE(chain.dropped(2));
  }
  // A quoted note holding a line that looks like an order start, and a true start behind it.
  const std::string text =
      "title\r\n=1,a,,,,,,,5,,交易成功,\"note\n=fake,x,,,,,,,9,,交易成功\n\"\r\n=2,b,,,,,,,7,,交易成功\r\n";
  const std::vector<OrderStart> starts = {{text.find("=fake"), false}, {text.find("=2"), false}};
  StretchChain chain(starts.size());
  OrderStretch whole;
  whole.bytes = text;
  whole.utf8 = true;
  whole.later = starts;
  whole.chain = &chain;
  std::vector<PackedCells> rows;
  const ParsedOrders first = parse_orders(whole, nullptr, &rows, true);
  EXPECT_EQ(first.summary.orders, 1u);
  EXPECT_EQ(first.ended_at, std::optional<std::size_t>(1));
  EXPECT_TRUE(chain.dropped(0));
  EXPECT_TRUE(chain.on_chain(1));
  OrderStretch wrong = whole;
  wrong.start = starts[0];
  wrong.later = std::span(starts).subspan(1);
  wrong.index = 0;
  std::vector<PackedCells> wrong_rows(3);  // as if some were parsed before it was dropped
  const ParsedOrders dropped = parse_orders(wrong, nullptr, &wrong_rows, true);
  EXPECT_TRUE(dropped.dropped);
  EXPECT_EQ(dropped.summary.orders, 0u);
  EXPECT_FALSE(dropped.ended_at);
  EXPECT_TRUE(wrong_rows.empty());
}

// The pieces of a file scanned in pieces end where characters begin: each piece of UTF-8 text is valid UTF-8
// and together they are the file.
TEST(OrderStatistics, PiecesOfAFileNeverCutACharacter) {
  const std::string path = testing::temp_path("yanzhou-pieces.txt").string();
  const std::string text = "a交易成功b😀卖家已发货,c";
  std::ofstream(path, std::ios::binary) << text;
  Result<StreamedFile, FileFailure> file = StreamedFile::open(path);
  ASSERT_TRUE(file);
  for (std::size_t piece = 1; piece <= 8; ++piece) {
    std::string joined;
    const Result<bool, FileFailure> scanned = file->scan_in_pieces(piece, [&](std::string_view part) {
      EXPECT_TRUE(is_valid_utf8(part)) << piece;
      joined += part;
      return true;
    });
    EXPECT_TRUE(scanned && *scanned);
    EXPECT_EQ(joined, text);
  }
  // A file that becomes shorter while it is read gives zeros for what went, not a crash.
  std::filesystem::resize_file(path, 3);
  EXPECT_EQ(file->load_to(text.size()), text.size());
  EXPECT_EQ(file->bytes().substr(0, 4), std::string_view("a\xE4\xBA\0", 4));
  std::filesystem::remove(path);
}

TEST(OrderStatistics, CutsPlainFilesAtEqualsAndCommas) {
  ResultTable table("订单列表框", std::vector<TableColumn>(5), false);
  // No quotes inside fields: cut at every "=" and ",", quotes removed.
  std::string text =
      "title\r\n=\"1\",a,,,,,,,100,,买家已付款\r\n=\"2\",b,,,,,,,50.5,,卖家已发货\r\n=\"3\",c,,,,,,,7,,"
      "交易成功x\r\n";
  OrderSummary summary = summarize_orders(text, table, nullptr);
  EXPECT_EQ(order_label_texts(summary)[6], "支付宝待确认款项：150.5元");
  EXPECT_EQ(summary.counts[3], 1u);  // "交易成功x" holds 交易成功
  EXPECT_EQ(table.cell_text(0, 2), "1");
  EXPECT_EQ(summarize_orders("no orders here", table, nullptr).orders, 0u);
  EXPECT_EQ(table.row_count(), 0);
  EXPECT_EQ(order_label_texts(summarize_orders("", table, nullptr))[0], "共有0条商品信息");
  // The stop marker ends reading early.
  int asked = 0;
  EXPECT_EQ(summarize_orders(text, table, [&] { return ++asked > 2; }).orders, 2u);
}

TEST(OrderStatistics, QuotesOpenAFieldOnlyAtItsStart) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> numbers;  // 订单编号 of each row
    std::string statuses;              // 订单状态 of each row, joined by "|"
  };
  const Case cases[] = {
      // A quote inside an unquoted field is an ordinary character: later orders are not swallowed.
      {"stray quote",
       "t\r\n=1,a,,,,,,,1,12\"x,交易成功\r\n=2,b,,,,,,,2,,交易关闭\r\n=3,c,,,,,,,3,,交易成功\r\n",
       {"1", "2", "3"},
       "交易成功|交易关闭|交易成功"},
      // How spreadsheet programs save ="123": the "=" right after the opening quote starts the order.
      {"saved by a spreadsheet",
       "t\r\n\"=\"\"11\"\"\",a,,,,,,,1,\"m,\"\"q\"\"\",交易成功\r\n\"=\"\"12\"\"\",b,,,,,,,2,,交易关闭\r\n",
       {"11", "12"},
       "交易成功|交易关闭"},
      // Commas and "=" inside a quoted field neither cut nor start an order.
      {"quoted address", "t\r\n=\"7\",\"a,b=c\",,,,,,,5,,买家已付款\r\n", {"7"}, "买家已付款"},
      // Past the fields the list keeps the same rules hold: quoted commas and "=", stray and doubled quotes.
      {"quotes past the kept fields",
       "t\r\n=1,a,,,,,,,1,,交易成功,,\"m,=n\",x\"y,\"a\"\"b\",z\r\n=2,b,,,,,,,2,,交易关闭\r\n",
       {"1", "2"},
       "交易成功|交易关闭"},
      // ... and a quoted "=" at the start of a late field starts the next order.
      {"an order opened in a late field",
       "t\r\n=1,a,,,,,,,1,,交易成功,p,\"=\"\"2\"\"\",b,,,,,,,2,,交易关闭\r\n",
       {"1", "2"},
       "交易成功|交易关闭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultTable table("订单列表框", std::vector<TableColumn>(5), false);
    OrderSummary summary = summarize_orders(c.text, table, nullptr);
    std::vector<std::string> numbers;
    std::string statuses;
    for (int r = 0; r < table.row_count(); ++r) {
      numbers.push_back(table.cell_text(r, 2));
      statuses += (r ? "|" : "") + table.cell_text(r, 4);
    }
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(summary.orders, c.numbers.size());
  }
}

TEST(OrderStatistics, ThroughTheWindowModel) {
  MemoryWindow window;
  JobControl jobs;
  ServiceConfig config;
  window.queue_dialog_answer(kFixtures + "/does-not-exist.csv");
  start_order_statistics(window, jobs, config);  // the file is read on the worker
  for (int i = 0; i < 500 && window.messages().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(window.messages(), std::vector<std::string>{"导入失败"});
  EXPECT_EQ(window.table(controls::orders::kTable).row_count(), 0);
  window.queue_dialog_answer(kFixtures + "/orders-gbk.csv");
  start_order_statistics(window, jobs, config);
  ASSERT_TRUE(jobs.shut_down(std::chrono::seconds(5)));
  EXPECT_EQ(window.messages().back(), "整合完毕");
  EXPECT_EQ(window.text(controls::orders::kLabels[0]), "共有6条商品信息");
  EXPECT_EQ(window.text(controls::orders::kLabels[6]), "支付宝待确认款项：70.5元");
  EXPECT_EQ(window.table(controls::orders::kTable).row_count(), 6);
}

}  // namespace
}  // namespace yanzhou
