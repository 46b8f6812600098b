#include "offline/store_integration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "jobs/controls/integration_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "offline/biff_reader_process.h"
#include "offline/workbook_reader.h"
#include "sessions/service_config.h"
#include "support/eventually.h"
#include "support/temp_path.h"

namespace yanzhou {
namespace {

const std::string kReports = std::string(OFFLINE_FIXTURES) + "/reports";

std::vector<std::vector<std::string>> rows_of(ResultTable& table) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < table.row_count(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < table.column_count(); ++c) row.push_back(table.cell_text(r, c));
    rows.push_back(row);
  }
  return rows;
}

TEST(WorkbookReader, ReadsBiffHtmlAndTextWorkbooks) {
  SheetResult biff = read_first_sheet(kReports + "/a.xls");
  ASSERT_TRUE(biff);
  EXPECT_EQ(biff->used_rows, 9u);
  EXPECT_EQ(biff->cell(6, 0), "连衣裙");
  EXPECT_EQ(biff->cell(6, 6), "10");     // a whole number without fraction
  EXPECT_EQ(biff->cell(7, 11), "59.9");  // a real number in its shortest form
  EXPECT_EQ(biff->cell(5, 0), "第五行");
  SheetResult html = read_first_sheet(kReports + "/c.xls");
  ASSERT_TRUE(html);
  EXPECT_EQ(html->used_rows, 7u);
  EXPECT_EQ(html->cell(7, 0), "T恤 & 衬衫");
  SheetResult text = read_first_sheet(kReports + "/d.xls");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->cell(6, 0), "牛仔裤");
  EXPECT_EQ(text->cell(6, 12), "25.00%");
  EXPECT_EQ(read_first_sheet(kReports + "/e.xls").fault().kind, SheetFailure::not_a_workbook);
  EXPECT_EQ(read_first_sheet(kReports + "/missing.xls").fault().kind, SheetFailure::cannot_read);
  EXPECT_EQ(number_text(0.1 + 0.2), "0.3");
  EXPECT_EQ(number_text(-3), "-3");
}

// A number cell's text is printf's: "%.0f" for a whole number below 1e15, else "%.15g" (random bit
// patterns, whole numbers around 1e15, hundredths, signed zeros, extremes).
TEST(WorkbookReader, NumberTextsAreThoseOfPrintf) {
  auto printf_text = [](double value) {
    char text[400];
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
      std::snprintf(text, sizeof text, "%.0f", value);
    } else {
      std::snprintf(text, sizeof text, "%.15g", value);
    }
    return std::string(text);
  };
  std::mt19937_64 random(15);
  std::vector<double> values = {
      0.0, -0.0,    1e15, -1e15, 1e15 - 1, 999999999999999.5, 5e-324, 1.7976931348623157e308,
      0.1, 123.456, -59.9};
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    values.push_back(
        static_cast<double>(static_cast<std::int64_t>(random() % 4000000000000000) - 2000000000000000));
    values.push_back(static_cast<double>(random() % 10000000) / 100);
  }
  for (double value : values) {
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(number_text(value), printf_text(value)) << value;
  }
}

// Workbooks made to cost the reader: a small BIFF file whose 100,000 cells share one 8,300-character
// string is refused past the cap instead of filling memory; an HTML table of 10,000 rows that closes no
// tag is read whole (in linear time: the quadratic reading took minutes).
TEST(WorkbookReader, HostileWorkbooksCostLittle) {
  const std::string hostile = std::string(OFFLINE_FIXTURES) + "/hostile";
  SheetResult bomb = read_first_sheet(hostile + "/shared-string.xls");
  ASSERT_FALSE(bomb);
  EXPECT_EQ(sheet_failure_text(bomb.fault()), "工作簿内容过大，无法读取");
  SheetResult open_rows = read_first_sheet(hostile + "/open-rows.xls");
  ASSERT_TRUE(open_rows);
  EXPECT_EQ(open_rows->used_rows, 10000u);
  EXPECT_EQ(open_rows->cell(10000, 0), "词9999");
  EXPECT_EQ(open_rows->cell(10000, 2), "2");
  EXPECT_EQ(open_rows->cell(1, 1), "1");

  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  IntegrationResult result =
      integrate_reports(table, {hostile + "/shared-string.xls", kReports + "/d.xls"}, nullptr, nullptr);
  ASSERT_EQ(result.unreadable.size(), 1u);
  EXPECT_TRUE(result.unreadable[0].path.ends_with("/shared-string.xls"));
  EXPECT_EQ(result.unreadable[0].failure, SheetFailure::too_large);
  EXPECT_EQ(table.row_count(), 1);  // the merge went on with the next file
}

// A workbook that makes FreeXL read out of bounds, and a reader that dies: a clear error, no crash.
TEST(WorkbookReader, ACrashingReaderLeavesTheProgramStanding) {
  EXPECT_FALSE(read_first_sheet(std::string(OFFLINE_DATA) + "/freexl-crash.xls"));
  std::string script = testing::temp_path("yanzhou-dying-reader.sh");
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nkill -SEGV $$\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  setenv("YANZHOU_XLS_READER", script.c_str(), 1);
  SheetResult killed = read_first_sheet(kReports + "/a.xls");
  ASSERT_FALSE(killed);
  EXPECT_EQ(sheet_failure_text(killed.fault()), "工作簿已损坏，无法读取");
  unsetenv("YANZHOU_XLS_READER");
  std::filesystem::remove(script);
}

// One reader process serves file after file; one that dies on a workbook reports that workbook as
// corrupt and a new one reads the next.
TEST(WorkbookReader, AReaderThatDiesIsStartedAgainForTheNextWorkbook) {
  namespace fs = std::filesystem;
  const fs::path folder = testing::temp_path("yanzhou-reader-restart");
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (const char* name : {"first.xls", "crash.xls", "third.xls"}) {
    files.push_back((folder / name).string());
    std::ofstream(files.back(), std::ios::binary) << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";  // a BIFF head
  }
  setenv("YANZHOU_XLS_READER", FAKE_XLS_READER, 1);
  {
    BiffReaderProcess reader;
    SheetResult first = read_first_sheet(files[0], &reader);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cell(6, 0), "first");
    SheetResult crashed = read_first_sheet(files[1], &reader);
    ASSERT_FALSE(crashed);
    EXPECT_EQ(crashed.fault().kind, SheetFailure::corrupt);
    SheetResult third = read_first_sheet(files[2], &reader);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->cell(6, 0), "third");
    EXPECT_EQ(reader.starts(), 2);
  }
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  IntegrationResult result = integrate_reports(table, files, nullptr, nullptr);
  unsetenv("YANZHOU_XLS_READER");
  ASSERT_EQ(result.unreadable.size(), 1u);
  EXPECT_EQ(result.unreadable[0].path, files[1]);
  EXPECT_EQ(result.unreadable[0].failure, SheetFailure::corrupt);
  EXPECT_EQ(table.row_count(), 2);
  EXPECT_EQ(table.cell_text(0, 1), "first");
  EXPECT_EQ(table.cell_text(1, 1), "third");
  fs::remove_all(folder);
}

// The reader is found beside a built program, in PREFIX/libexec/yanzhou beside an installed PREFIX/bin,
// or where YANZHOU_XLS_READER says.
TEST(WorkbookReader, FoundWhereTheProgramStands) {
  namespace fs = std::filesystem;
  const fs::path root = testing::temp_path("yanzhou-reader-places");
  fs::remove_all(root);
  fs::create_directories(root / "build");
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "libexec" / "yanzhou");
  std::ofstream(root / "build" / "yanzhou-xls-reader") << "";
  std::ofstream(root / "usr" / "libexec" / "yanzhou" / "yanzhou-xls-reader") << "";
  EXPECT_EQ(xls_reader_path(nullptr, (root / "build").string()),
            (root / "build" / "yanzhou-xls-reader").string());
  EXPECT_EQ(xls_reader_path(nullptr, (root / "usr" / "bin").string()),
            (root / "usr" / "libexec" / "yanzhou" / "yanzhou-xls-reader").string());
  EXPECT_EQ(xls_reader_path("/opt/reader", (root / "usr" / "bin").string()), "/opt/reader");
  EXPECT_EQ(xls_reader_path("", (root / "usr" / "bin").string()),
            (root / "usr" / "libexec" / "yanzhou" / "yanzhou-xls-reader").string());
  // Nowhere near: a program outside the build tree looks only beside itself and in its libexec; one
  // inside the tree (this test) falls back to the tree's reader.
  EXPECT_EQ(xls_reader_path(nullptr, root.string()),
            (root.parent_path() / "libexec" / "yanzhou" / "yanzhou-xls-reader").string());
  EXPECT_EQ(xls_reader_path(nullptr, ""), "");
  EXPECT_TRUE(fs::exists(xls_reader_path(nullptr, running_program_folder())));
  fs::remove_all(root);
}

TEST(StoreIntegration, MergesTheFolderByTrimmedKeyword) {
  std::vector<std::string> files = report_files(kReports);
  ASSERT_EQ(files.size(), 5u);  // B.XLS a.xls c.xls d.xls e.xls; not notes.txt nor sub/f.xls
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  std::vector<std::size_t> seen;
  IntegrationResult result = integrate_reports(
      table, files, [&](std::size_t f, std::size_t) { seen.push_back(f); }, nullptr);
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(result.files_read, 4u);
  ASSERT_EQ(result.unreadable.size(), 1u);
  EXPECT_TRUE(result.unreadable[0].path.ends_with("/e.xls"));
  const std::vector<std::vector<std::string>> expected = {
      {"1", " 连衣裙 ", "40", "3", "4", "350.5", "7.5"},  // 10+30 visitors, 1+2 buyers
      {"2", "dress", "4", "0", "0", "0", "0.00%"},        // letter case keeps words apart
      {"3", "", "4", "0", "0", "0", "0"},                 // empty keywords merge; no buyers of 4 visitors
      {"4", "半身裙", "9", "2", "2", "154", "22.22"},
      {"5", "Dress", "5", "1", "2", "59.9", "0.2"},
      {"6", "只出现一次", "7", "0", "0", "0", "0.00%"},  // met once: its own texts
      {"7", "T恤 & 衬衫", "2", "0", "0", "0", "0.00%"},
      {"8", "牛仔裤", "8", "2", "2", "199", "25.00%"},
  };
  EXPECT_EQ(rows_of(table), expected);  // row 5 ("第五行") is never read
}

// A tab-separated report: five title lines, then keyword, visitors and buyers in columns A, G and J.
std::string write_report(const std::string& name, const std::vector<std::array<std::string, 3>>& rows) {
  std::string path = testing::temp_path(name);
  std::ofstream out(path, std::ios::binary);
  out << "t\r\nt\r\nt\r\nt\r\nt\r\n";
  for (const auto& [keyword, visitors, buyers] : rows)
    out << keyword << "\t\t\t\t\t\t" << visitors << "\t\t\t" << buyers << "\t1\t2\t3%\r\n";
  return path;
}

// The seller sorts or deletes rows while the run is between two workbooks: every later merge still
// reaches its own keyword's row, and a deleted row stays gone.
TEST(StoreIntegration, RowsThatMoveBetweenTwoFilesKeepTheirFigures) {
  std::vector<std::string> files = {
      write_report("yanzhou-move-1.xls", {{{"X", "10", "1"}, {"Y", "5", "1"}}}),
      write_report("yanzhou-move-2.xls", {{{"X", "30", "2"}, {"Y", "5", "0"}}})};
  struct Case {
    const char* name;
    std::function<void(ResultTable::Locked&)> between;
    std::vector<std::vector<std::string>> expected;
  };
  const Case cases[] = {
      {"reversed",
       [](ResultTable::Locked& locked) {
         std::reverse(locked.rows().begin(), locked.rows().end());
         locked.note(kRowsReshaped);
       },
       {{"2", "Y", "10", "1", "2", "4", "10"}, {"1", "X", "40", "3", "2", "4", "7.5"}}},
      {"first deleted",
       [](ResultTable::Locked& locked) { locked.delete_row(0); },
       {{"2", "Y", "10", "1", "2", "4", "10"}}},
      {"last deleted",
       [](ResultTable::Locked& locked) { locked.delete_row(1); },
       {{"1", "X", "40", "3", "2", "4", "7.5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultTable table("整合列表框", std::vector<TableColumn>(7));
    integrate_reports(
        table, files,
        [&](std::size_t file, std::size_t) {
          if (file != 2) return;
          auto locked = table.lock();
          c.between(locked);
        },
        nullptr);
    EXPECT_EQ(rows_of(table), c.expected);
  }
  for (const std::string& file : files) std::filesystem::remove(file);
}

TEST(StoreIntegration, RateRoundingAndTheStopMarker) {
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  std::vector<std::string> twice = {kReports + "/d.xls", kReports + "/d.xls"};
  integrate_reports(table, twice, nullptr, nullptr);
  EXPECT_EQ(table.cell_text(0, 6), "25");  // 4 of 16
  integrate_reports(table, twice, nullptr, [] { return true; });
  EXPECT_EQ(table.row_count(), 0);
}

TEST(StoreIntegration, ThroughTheWindowModel) {
  MemoryWindow window;
  JobControl jobs;
  ServiceConfig config;
  window.queue_dialog_answer(std::nullopt);  // cancelled: nothing changes
  window.table(controls::integration::kTable).append_row("old");
  start_store_integration(window, jobs, config);
  ASSERT_TRUE(jobs.shut_down(std::chrono::seconds(5)));
  EXPECT_EQ(window.table(controls::integration::kTable).row_count(), 1);

  JobControl again;
  window.queue_dialog_answer(kReports);
  start_store_integration(window, again, config);
  // Closing the program ends a run: the run is let finish first.
  ASSERT_TRUE(testing::eventually([&] { return !window.messages().empty(); }));
  ASSERT_TRUE(again.shut_down(std::chrono::seconds(10)));
  EXPECT_EQ(window.table(controls::integration::kTable).row_count(), 8);
  EXPECT_EQ(window.text(controls::shell::kStatusLabel), "数据整合完毕");
  ASSERT_EQ(window.messages().size(), 1u);
  EXPECT_NE(window.messages()[0].find("e.xls"), std::string::npos);
}

}  // namespace
}  // namespace yanzhou
