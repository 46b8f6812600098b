// The three export formats read back by independent readers (Python's csv module, openpyxl for xlsx),
// the cell typing of workbooks, and a million-row table in each format.

#include "tables/spreadsheet_export.h"

#include "python_json.h"
#include "tables/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace yanzhou {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the reader script found in `path`, the rows `wanted` given in full.
json read_back(const std::string& kind, const std::string& path, const std::vector<int>& wanted) {
  std::string command = "/usr/bin/python3 " READ_EXPORT_SCRIPT " " + kind + " '" + path + "'";
  for (int row : wanted) command += " " + std::to_string(row);
  return python_json(command);
}

std::unique_ptr<ResultTable> sample_table() {
  auto made = std::make_unique<ResultTable>(
      "t", std::vector<TableColumn>{
               {"编号", 50}, {"关键词", 140}, {"搜索人气", 70}, {"点击率", 0}, {"订单号", 200}});
  ResultTable& table = *made;
  table.append_row(std::vector<std::string>{"1", "连衣裙,长款", "12345", "5.23%", "123456789012345678"});
  table.append_row(std::vector<std::string>{"2", "say \"hi\"\r\n第二行", "-0.5", "7%", "0012"});
  table.append_row(std::vector<std::string>{"3", "=1+1", "", "abc%", "1e5"});
  return made;
}

std::string temporary(const std::string& name) {
  return (fs::temp_directory_path() / name).string();
}

TEST(SpreadsheetExport, FormatByExtension) {
  EXPECT_EQ(export_format_of("/a/b.xlsx"), ExportFormat::xlsx);
  EXPECT_EQ(export_format_of("/a/b.XLSX"), ExportFormat::xlsx);
  EXPECT_EQ(export_format_of("b.csv"), ExportFormat::csv);
  EXPECT_EQ(export_format_of("b.xls"), ExportFormat::tab_text);
  EXPECT_EQ(export_format_of("b.txt"), ExportFormat::tab_text);
  EXPECT_EQ(export_format_of("b"), ExportFormat::tab_text);
}

TEST(SpreadsheetExport, CellTypes) {
  using Kind = SheetCell::Kind;
  const struct {
    const char* text;
    Kind kind;
    double value;
    int decimals;
    const char* value_text;  // as the worksheet holds it
  } cases[] = {
      {"12345", Kind::number, 12345, 0, "12345"},
      {"-0.5", Kind::number, -0.5, 0, "-0.5"},
      {"45.23", Kind::number, 45.23, 0, "45.23"},
      {"0", Kind::number, 0, 0, "0"},
      {"99999999999", Kind::number, 99999999999, 0, "99999999999"},  // 11 digits
      {"123456789012", Kind::text, 0, 0, ""},                        // 12 digits: an item number
      {"123456789012345678", Kind::text, 0, 0, ""},                  // an order number
      {"1234567.12345678", Kind::number, 1234567.12345678, 0, "1234567.12345678"},
      {"1234567.123456789", Kind::text, 0, 0, ""},  // 16 digits
      {"5.23%", Kind::percent, 0.0523, 2, "0.0523"},
      {"7%", Kind::percent, 0.07, 0, "0.07"},
      {"-1.5%", Kind::percent, -0.015, 1, "-0.015"},
      {"56.5%", Kind::percent, 0.565, 1, "0.565"},  // not 0.5649999999999999, as 56.5 / 100 gives
      {"150%", Kind::percent, 1.5, 0, "1.5"},
      {"100%", Kind::percent, 1, 0, "1"},
      {"10%", Kind::percent, 0.1, 0, "0.1"},
      {"0%", Kind::percent, 0, 0, "0"},
      {"12345.60%", Kind::percent, 123.456, 2, "123.456"},
      {"0012", Kind::text, 0, 0, ""},
      {"1e5", Kind::text, 0, 0, ""},
      {"1.", Kind::text, 0, 0, ""},
      {".5", Kind::text, 0, 0, ""},
      {"-", Kind::text, 0, 0, ""},
      {"%", Kind::text, 0, 0, ""},
      {"5%%", Kind::text, 0, 0, ""},
      {" 5", Kind::text, 0, 0, ""},
      {"连衣裙", Kind::text, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SheetCell cell = sheet_cell(c.text);
    EXPECT_EQ(cell.kind, c.kind);
    if (c.kind != Kind::text) {
      EXPECT_DOUBLE_EQ(cell.value, c.value);
      EXPECT_EQ(sheet_value_text(c.text, cell), c.value_text);
      if (c.kind == Kind::percent) {
        EXPECT_EQ(cell.decimals, c.decimals);
      }
    }
  }
}

TEST(SpreadsheetExport, CsvReadBackByPythonsCsvModule) {
  auto made = sample_table();
  ResultTable& table = *made;
  const std::string path = temporary("yanzhou-export.csv");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  const json found = read_back("csv", path, {0, 1, 2, 3});
  EXPECT_TRUE(found["bom"].get<bool>());
  EXPECT_EQ(found["rows"], 4);
  auto row = [&](int index) {
    std::vector<std::string> values;
    for (const json& cell : found["sample"][std::to_string(index)]) values.push_back(cell[0]);
    return values;
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"编号", "关键词", "搜索人气", "点击率", "订单号"}));
  EXPECT_EQ(row(1), (std::vector<std::string>{"1", "连衣裙,长款", "12345", "5.23%", "123456789012345678"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"2", "say \"hi\"\r\n第二行", "-0.5", "7%", "0012"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"3", "=1+1", "", "abc%", "1e5"}));
  fs::remove(path);
}

TEST(SpreadsheetExport, XlsxReadBackByOpenpyxl) {
  auto made = sample_table();
  ResultTable& table = *made;
  const std::string path = temporary("yanzhou-export.xlsx");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  const json found = read_back("xlsx", path, {0, 1, 2, 3});
  EXPECT_EQ(found["rows"], 4);
  EXPECT_EQ(found["frozen"], "A2");
  EXPECT_DOUBLE_EQ(found["widths"]["B"].get<double>(), 140 / 7.0 + 0.7109375);  // openpyxl adds the padding
  const json& first = found["sample"]["1"];
  EXPECT_EQ(first[0][0], 1);
  EXPECT_EQ(first[1], (json{"连衣裙,长款", "str", "General"}));
  EXPECT_EQ(first[2][0], 12345);
  EXPECT_DOUBLE_EQ(first[3][0].get<double>(), 0.0523);
  EXPECT_EQ(first[3][2], "0.00%");
  EXPECT_EQ(first[4], (json{"123456789012345678", "str", "General"}));
  const json& second = found["sample"]["2"];
  EXPECT_EQ(second[1][0], "say \"hi\"\r\n第二行");
  EXPECT_DOUBLE_EQ(second[2][0].get<double>(), -0.5);
  EXPECT_DOUBLE_EQ(second[3][0].get<double>(), 0.07);
  EXPECT_EQ(second[3][2], "0%");
  EXPECT_EQ(second[4][0], "0012");
  const json& third = found["sample"]["3"];
  EXPECT_EQ(third[1], (json{"=1+1", "str", "General"}));  // text, never a formula
  EXPECT_TRUE(third[2][0].is_null());
  EXPECT_EQ(third[3][0], "abc%");
  EXPECT_EQ(third[4][0], "1e5");
  fs::remove(path);
}

// Texts come back as written: markup, control characters, a literal "_xHHHH_", outer blanks; bytes that
// are not UTF-8 become U+FFFD instead of spoiling the workbook.
TEST(SpreadsheetExport, XlsxTextsComeBackAsWritten) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<a & b>", "<a & b>"},
      {"\x01控制\x1f", "\x01控制\x1f"},
      {"_x0041_", "_x0041_"},
      {"a_x00_b_", "a_x00_b_"},
      {" 前后空格\t", " 前后空格\t"},
      {"ab\xff"
       "cd",
       "ab\uFFFDcd"},
      {"5%%", "5%%"},
  };
  ResultTable table("t", {{"关键词", 100}});
  for (const auto& [written, read] : cases) table.append_row(std::vector<std::string>{written});
  const std::string path = temporary("yanzhou-texts.xlsx");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  std::vector<int> wanted;
  for (std::size_t i = 1; i <= cases.size(); ++i) wanted.push_back(static_cast<int>(i));
  const json found = read_back("xlsx", path, wanted);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const json& cell = found["sample"][std::to_string(i + 1)][0];
    EXPECT_EQ(cell[0], cases[i].second);
    EXPECT_EQ(cell[1], "str");
  }
  fs::remove(path);
}

TEST(SpreadsheetExport, AFailedExportKeepsTheFileThatWasThere) {
  auto made = sample_table();
  ResultTable& table = *made;
  const std::string path = temporary("yanzhou-kept.xlsx");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  const auto size = fs::file_size(path);
  ResultTable too_long("t", {{"关键词", 100}});
  too_long.append_row(std::vector<std::string>{std::string(40000, 'x')});
  auto written = write_export(path, take_snapshot(too_long));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.fault().kind, ExportFailure::too_large);
  EXPECT_NE(export_failure_text(written.fault()).find("32767"), std::string::npos);
  EXPECT_EQ(fs::file_size(path), size);
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".yanzhou-kept.xlsx.")) << entry.path();
  EXPECT_EQ(write_export("/no/such/folder/x.xlsx", take_snapshot(table)).fault().kind,
            ExportFailure::cannot_create);
  fs::remove(path);
}

// A million rows in each format, read back whole: the row count and rows at both ends and between.
TEST(SpreadsheetExport, AMillionRowsInEachFormat) {
  ResultTable table("t", {{"关键词", 100}, {"搜索人气", 70}, {"点击率", 70}});
  constexpr int kRows = 1000000;
  {
    auto locked = table.lock();
    for (int i = 0; i < kRows; ++i) {
      locked.append_row(
          std::vector<std::string>{"关键词" + std::to_string(i), std::to_string(i * 7),
                                   std::to_string(i % 100) + "." + std::to_string(i % 10) + "%"});
    }
  }
  const TableSnapshot snapshot = take_snapshot(table);
  const std::vector<int> wanted = {1, 500000, kRows};
  for (const char* kind : {"csv", "xlsx"}) {
    SCOPED_TRACE(kind);
    const std::string path = temporary(std::string("yanzhou-million.") + kind);
    ASSERT_TRUE(write_export(path, snapshot));
    const json found = read_back(kind, path, wanted);
    EXPECT_EQ(found["rows"], kRows + 1);
    for (int row : wanted) {
      const int i = row - 1;
      const json& cells = found["sample"][std::to_string(row)];
      EXPECT_EQ(cells[0][0], "关键词" + std::to_string(i));
      const std::string percent = std::to_string(i % 100) + "." + std::to_string(i % 10);
      if (std::string(kind) == "csv") {
        EXPECT_EQ(cells[1][0], std::to_string(i * 7));
        EXPECT_EQ(cells[2][0], percent + "%");
      } else {
        EXPECT_EQ(cells[1][0], i * 7);
        EXPECT_DOUBLE_EQ(cells[2][0].get<double>(), std::stod(percent) / 100);
      }
    }
    fs::remove(path);
  }
  const std::string path = temporary("yanzhou-million.xls");
  ASSERT_TRUE(write_export(path, snapshot));
  EXPECT_GT(fs::file_size(path), static_cast<std::uintmax_t>(kRows) * 10);
  fs::remove(path);
}

}  // namespace
}  // namespace yanzhou
