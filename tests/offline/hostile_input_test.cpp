// Files made to cost the program: text workbooks that would grow past every sheet's limits, a reading
// that throws, and order files whose every byte starts an order. Each ends as a named failure or a capped
// import, with the process's memory growth measured (generous bounds: the point is the order of
// magnitude, hundreds of MiB to gigabytes before the caps).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "jobs/controls/order_page.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "offline/order_statistics.h"
#include "offline/sheet_pipeline.h"
#include "offline/store_integration.h"
#include "offline/streamed_file.h"
#include "offline/workbook_reader.h"
#include "sessions/service_config.h"
#include "support/temp_path.h"
#include "support/whole_order_summary.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YANZHOU_TEST_ASAN 1
#elif __has_feature(thread_sanitizer)
#define YANZHOU_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(YANZHOU_TEST_ASAN)
#define YANZHOU_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(YANZHOU_TEST_TSAN)
#define YANZHOU_TEST_TSAN 1
#endif
#if YANZHOU_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace yanzhou {
namespace {

namespace fs = std::filesystem;

#if YANZHOU_TEST_ASAN
// AddressSanitizer keeps freed memory in quarantine and shadows every byte, so resident growth tells
// nothing there: the heap bytes the program asks for are counted through the allocator's hooks instead,
// and their peak is the growth.
std::atomic<std::int64_t> heap_now{0};
std::atomic<std::int64_t> heap_peak{0};

void count_malloc(const volatile void*, std::size_t size) {
  const std::int64_t now = heap_now += static_cast<std::int64_t>(size);
  std::int64_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
}
void count_free(const volatile void* pointer) {
  heap_now -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
}

template <class Run>
std::size_t peak_growth(Run run) {
  static const int installed = __sanitizer_install_malloc_and_free_hooks(count_malloc, count_free);
  EXPECT_NE(installed, 0);
  const std::int64_t before = heap_now.load();
  heap_peak = before;
  run();
  return static_cast<std::size_t>(std::max<std::int64_t>(heap_peak.load() - before, 0));
}
#else
// A field of /proc/self/status in bytes (VmRSS: resident now, VmHWM: its peak).
std::size_t status_bytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stoul(line.substr(field.size() + 1)) * 1024;
  return 0;
}

// The peak growth of resident memory while `run` runs (the peak is reset first where the system lets a
// process do so; each test runs in a process of its own anyway).
template <class Run>
std::size_t peak_growth(Run run) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::size_t before = status_bytes("VmRSS");
  run();
  const std::size_t peak = status_bytes("VmHWM");
  return peak > before ? peak - before : 0;
}
#endif

// ThreadSanitizer's shadow and history grow with every byte touched: the bounds are checked in the other
// builds.
#if YANZHOU_TEST_TSAN
constexpr bool kGrowthTells = false;
#else
constexpr bool kGrowthTells = true;
#endif

class Folder {
 public:
  explicit Folder(const std::string& name) : path_(testing::temp_path(name)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// Each is refused as too large while it is read, holding no more than about the cap; before the count
// 1 MiB of colspans took 518 MiB and 16 MiB of line breaks 1.19 GiB. The good file among them is merged.
TEST(HostileInput, TextWorkbooksPastTheLimitsAreRefusedAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"colspan-rows.xls", "<html><table>" + repeated("<tr><td colspan=256>x", 1 << 20)},  // bytes
      {"colspan-one-row.xls", "<table><tr>" + repeated("<td colspan=256>", 1 << 20)},      // columns
      {"line-breaks.xls", std::string(16 << 20, '\n')},                                    // rows
      {"tabs.xls", std::string(1 << 20, '\t')},                                            // columns
      {"deep-nesting.xls",  // expat's record of each open element
       "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet>" +
           repeated("<B>", 12 << 20)},
  };
  Folder folder("yanzhou-hostile-workbooks");
  std::string good = "标题\n\n\n\n第五行\n";
  good += "连衣裙\t\t\t\t\t\t10\t\t\t1\t2\t3.5\t10%\n";
  folder.write("good.xls", good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.write(c.name, c.bytes);
    std::optional<SheetResult> sheet;
    const std::size_t growth = peak_growth([&] { sheet.emplace(read_first_sheet(path)); });
    ASSERT_FALSE(*sheet);
    EXPECT_EQ(sheet->fault().kind, SheetFailure::too_large);
    EXPECT_EQ(sheet_failure_text(sheet->fault()), "工作簿内容过大，无法读取");
    RecordProperty(c.name, std::to_string(growth));
    if (kGrowthTells) {
      EXPECT_LT(growth, kMaxSheetBytes + (64u << 20)) << growth;
    }
  }
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  IntegrationResult result;
  const std::size_t growth =
      peak_growth([&] { result = integrate_reports(table, report_files(folder.path()), nullptr, nullptr); });
  EXPECT_EQ(result.files_read, 1u);
  ASSERT_EQ(result.unreadable.size(), std::size(cases));
  for (const UnreadableFile& file : result.unreadable) EXPECT_EQ(file.failure, SheetFailure::too_large);
  ASSERT_EQ(table.row_count(), 1);
  EXPECT_EQ(table.cell_text(0, 1), "连衣裙");
  RecordProperty("folder", std::to_string(growth));
  if (kGrowthTells) {
    EXPECT_LT(growth, 3 * kMaxSheetBytes) << growth;  // two readings at once, well under the documented bound
  }
}

// Zips made to cost the reader: a sheet inflating far past the size its header gives (and one stopping
// short of it, and one whose bytes are not those of its CRC), a part past the cap, a member named with
// "..", a 1 MiB shared string that a thousand cells repeat. Each is named unreadable while the process
// grows by no more than about the sheet cap, and the good report beside them is merged.
TEST(HostileInput, CraftedZipsAreNamedUnreadableWithinTheCap) {
  const struct {
    const char* name;
    SheetFailure failure;
  } cases[] = {
      {"inflates-past-header.xlsx", SheetFailure::corrupt},
      {"part-past-cap.xlsx", SheetFailure::too_large},
      {"dot-dot.xlsx", SheetFailure::unsafe_path},
      {"shared-bomb.xlsx", SheetFailure::too_large},
      {"deep-nesting.xlsx", SheetFailure::too_large},
      {"inflates-short-of-header.xlsx", SheetFailure::corrupt},
      {"wrong-crc.xlsx", SheetFailure::corrupt},
  };
  Folder folder("yanzhou-hostile-zips");
  folder.write("good.xls", "标题\n\n\n\n第五行\n连衣裙\t\t\t\t\t\t10\t\t\t1\t2\t3.5\t10%\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = fs::path(folder.path()) / c.name;
    fs::copy_file(std::string(OFFLINE_FIXTURES) + "/hostile/" + c.name, path);
    std::optional<SheetResult> sheet;
    const std::size_t growth = peak_growth([&] { sheet.emplace(read_first_sheet(path.string())); });
    ASSERT_FALSE(*sheet);
    EXPECT_EQ(sheet->fault().kind, c.failure) << sheet->fault().detail;
    RecordProperty(c.name, std::to_string(growth));
    if (kGrowthTells) {
      EXPECT_LT(growth, kMaxSheetBytes + (64u << 20)) << growth;
    }
  }
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  const IntegrationResult result = integrate_folder(table, folder.path(), nullptr, nullptr);
  EXPECT_EQ(result.files_read, 1u);
  EXPECT_EQ(result.unreadable.size(), std::size(cases));
  ASSERT_EQ(table.row_count(), 1);
  EXPECT_EQ(table.cell_text(0, 1), "连衣裙");
}

// A sheet within the limits keeps its colspans' blank cells; one column more than a sheet can have is
// refused.
TEST(HostileInput, SheetLimitsHoldAtTheirEdges) {
  Folder folder("yanzhou-sheet-edges");
  SheetResult wide = read_first_sheet(
      folder.write("wide.xls", "<table><tr><td colspan=255>a<td>b<tr><td>" + std::string(300, 'c')));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->used_rows, 2u);
  EXPECT_EQ(wide->cell(1, 0), "a");
  EXPECT_EQ(wide->cell(1, 255), "b");
  EXPECT_EQ(wide->cell(2, 0), std::string(300, 'c'));
  SheetResult wider = read_first_sheet(folder.write("wider.xls", "<table><tr><td colspan=256>a<td>b"));
  ASSERT_FALSE(wider);
  EXPECT_EQ(wider.fault().kind, SheetFailure::too_large);
  EXPECT_TRUE(read_first_sheet(folder.write("tabs.xls", std::string(255, '\t'))));
  EXPECT_FALSE(read_first_sheet(folder.write("more-tabs.xls", std::string(256, '\t'))));
}

// Whatever a reading thread meets, it names that file and the others are read.
TEST(HostileInput, AReadingThatThrowsNamesItsFileAndTheRunGoesOn) {
  Folder folder("yanzhou-throwing-reads");
  const std::string good = folder.write("good.xls", "a\tb\n");
  const std::vector<std::string> files = {good, folder.write("out-of-memory.xls", ""),
                                          folder.write("broken.xls", ""), good};
  SheetPipeline pipeline(files, [](const std::string& path, BiffReaderProcess* reader) -> SheetResult {
    if (path.ends_with("out-of-memory.xls")) throw std::bad_alloc();
    if (path.ends_with("broken.xls")) throw std::runtime_error("broken");
    return read_first_sheet(path, reader);
  });
  EXPECT_TRUE(pipeline.take(0));
  SheetResult out_of_memory = pipeline.take(1);
  ASSERT_FALSE(out_of_memory);
  EXPECT_EQ(out_of_memory.fault().kind, SheetFailure::too_large);
  SheetResult broken = pipeline.take(2);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.fault().kind, SheetFailure::reading_error);
  EXPECT_EQ(sheet_failure_text(broken.fault()), "读取工作簿时出错");
  SheetResult last = pipeline.take(3);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->cell(1, 1), "b");
}

// A file of "=" bytes: one order per byte cost 77 bytes of memory per byte (16 MiB took 1.2 GiB). Now the
// table stops at its cap, numbered without a gap, whether the file is parsed in one pass or in stretches
// side by side, and the process grows by less than four bytes per byte of the file.
TEST(HostileInput, AnOrderFileOfEqualsSignsStaysWithinItsMemory) {
  Folder folder("yanzhou-equals-orders");
  const std::size_t size = 16 << 20;
  struct Case {
    std::string bytes;
    OrderFileSplit split;  // lines that begin with "=" are where stretches side by side may start
  };
  const Case cases[] = {{std::string(size, '='), {}}, {repeated("=\n", size), {4, 1}}};
  for (const Case& c : cases) {
    const OrderFileSplit& split = c.split;
    SCOPED_TRACE(split.parts);
    const std::string path = folder.write("equals.csv", c.bytes);
    ResultTable table("订单列表框", std::vector<TableColumn>(5), false);
    OrderSummary summary;
    const std::size_t growth = peak_growth([&] {
      Result<StreamedFile, FileFailure> file = StreamedFile::open(path);
      ASSERT_TRUE(file);
      summary = summarize_order_file(*file, table, nullptr, split);
    });
    EXPECT_EQ(summary.capped, OrderCap::bytes);
    ASSERT_GT(summary.orders, 0u);
    ASSERT_EQ(static_cast<std::size_t>(table.row_count()), summary.orders);
    EXPECT_EQ(table.cell_text(table.row_count() - 1, 0), std::to_string(summary.orders));
    RecordProperty("parts " + std::to_string(split.parts), std::to_string(growth));
    if (kGrowthTells) {
      EXPECT_LT(growth, 4 * size) << growth;
    }
  }
  ResultTable in_memory("订单列表框", std::vector<TableColumn>(5), false);
  const OrderSummary whole = summarize_orders(std::string(size, '='), in_memory, nullptr);
  EXPECT_EQ(whole.capped, OrderCap::bytes);
  EXPECT_EQ(static_cast<std::size_t>(in_memory.row_count()), whole.orders);
}

// The seller is told which cap ended the import, after the figures of the orders kept.
TEST(HostileInput, ACappedImportSaysSo) {
  Folder folder("yanzhou-capped-import");
  MemoryWindow window;
  JobControl jobs;
  ServiceConfig config;
  window.queue_dialog_answer(folder.write("equals.csv", std::string(2 << 20, '=')));
  start_order_statistics(window, jobs, config);
  ASSERT_TRUE(jobs.shut_down(std::chrono::seconds(30)));
  ASSERT_EQ(window.messages().size(), 2u);
  EXPECT_EQ(window.messages()[0], order_cap_text(OrderCap::bytes));
  EXPECT_NE(window.messages()[0].find("3倍"), std::string::npos);
  EXPECT_EQ(window.messages()[1], "整合完毕");
  const int rows = window.table(controls::orders::kTable).row_count();
  EXPECT_GT(rows, 0);
  EXPECT_EQ(window.text(controls::orders::kLabels[0]), "共有" + std::to_string(rows) + "条商品信息");
  EXPECT_NE(order_cap_text(OrderCap::rows).find(std::to_string(kMaxOrderRows)), std::string::npos);
  EXPECT_EQ(order_cap_text(OrderCap::none), "");
}

}  // namespace
}  // namespace yanzhou
