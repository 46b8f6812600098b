// The three export formats read back by independent readers (Python's csv module, openpyxl for xlsx),
// the cell typing of workbooks, and a million-row table in each format.

#include "tables/spreadsheet_export.h"

#include "python_json.h"
#include "support/temp_path.h"
#include "tables/xlsx_workbook.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace yanzhou {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the reader script found in `path`, the rows `wanted` given in full.
json read_back(const std::string& kind, const std::string& path, const std::vector<int>& wanted) {
  // Builds a shell command for the reader script. Its path comes from the READ_EXPORT_SCRIPT macro
  // by literal concatenation, and the file path is wrapped in single quotes so blanks and Chinese
  // characters stay one argument. Each wanted row index follows as a further argument, and
  // python_json's parsed result is returned as it is.
  std::string command = "/usr/bin/python3 " READ_EXPORT_SCRIPT " " + kind + " '" + path + "'";
  for (int row : wanted) command += " " + std::to_string(row);
  return python_json(command);
}

// Three rows that cover the typing and quoting cases: a comma inside a text, an 18-digit order
// number, a quote and CRLF inside a field, a negative decimal, a leading-zero number, an empty
// cell, a formula-looking text, a malformed percent and exponent notation.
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

// Wraps testing::temp_path so each test can name its file with a plain string.
std::string temporary(const std::string& name) {
  return testing::temp_path(name).string();
}

// The cases show ".xlsx" matched in either case, while ".xls", ".txt" and a name with no extension
// all map to tab_text.
TEST(SpreadsheetExport, FormatByExtension) {
  EXPECT_EQ(export_format_of("/a/b.xlsx"), ExportFormat::xlsx);
  EXPECT_EQ(export_format_of("/a/b.XLSX"), ExportFormat::xlsx);
  EXPECT_EQ(export_format_of("b.csv"), ExportFormat::csv);
  EXPECT_EQ(export_format_of("b.xls"), ExportFormat::tab_text);
  EXPECT_EQ(export_format_of("b.txt"), ExportFormat::tab_text);
  EXPECT_EQ(export_format_of("b"), ExportFormat::tab_text);
}

// These cases bear out the typing rules. An unsigned or minus-signed decimal of up to 11 integer
// digits is a number, and 12 or more digits stay text. 15 significant digits still make a number,
// but 16 are text. Leading zeros, exponents, a bare leading or trailing point, a lone sign, a
// leading blank and doubled percent signs all keep the cell text. A percent is divided by 100, and
// its decimals are the digits after the point, so "12345.60%" has 2 and stores "123.456".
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
  // For text cases only the kind is checked, and decimals only for percents, so the zeros that
  // number and text rows carry there are fillers.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SheetCell cell = sheet_cell(c.text);
    EXPECT_EQ(cell.kind, c.kind);
    if (c.kind != Kind::text) {
      EXPECT_DOUBLE_EQ(cell.value, c.value);
      // sheet_value_text is given the original text along with the parsed cell, so the stored
      // digits can come from the text rather than from the double.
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
  // The reader reports whether the file begins with a byte order mark.
  EXPECT_TRUE(found["bom"].get<bool>());
  // Four rows: the header plus the three sample rows.
  EXPECT_EQ(found["rows"], 4);
  // Each sample cell is an array whose first element is the value read back, and the csv module
  // gives every value as a string.
  auto row = [&](int index) {
    std::vector<std::string> values;
    for (const json& cell : found["sample"][std::to_string(index)]) values.push_back(cell[0]);
    return values;
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"编号", "关键词", "搜索人气", "点击率", "订单号"}));
  EXPECT_EQ(row(1), (std::vector<std::string>{"1", "连衣裙,长款", "12345", "5.23%", "123456789012345678"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"2", "say \"hi\"\r\n第二行", "-0.5", "7%", "0012"}));
  // Only the formula-looking text is changed. "abc%" and "1e5" stay as written, and the empty cell
  // stays empty.
  EXPECT_EQ(row(3), (std::vector<std::string>{"3", "'=1+1", "", "abc%", "1e5"}));  // a formula guarded
  fs::remove(path);
}

TEST(SpreadsheetExport, XlsxReadBackByOpenpyxl) {
  auto made = sample_table();
  ResultTable& table = *made;
  const std::string path = temporary("yanzhou-export.xlsx");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  const json found = read_back("xlsx", path, {0, 1, 2, 3});
  EXPECT_EQ(found["rows"], 4);
  // The first row, the header, is frozen, so the pane starts at A2.
  EXPECT_EQ(found["frozen"], "A2");
  // The table's width of 140 is divided by 7 to give the workbook's column width.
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
  // The empty cell comes back with no value at all, neither an empty string nor zero.
  EXPECT_TRUE(third[2][0].is_null());
  EXPECT_EQ(third[3][0], "abc%");
  EXPECT_EQ(third[4][0], "1e5");
  // The "sheet-xml" kind parses the sheet part directly and reports parse errors, the formula
  // count and, per cell, [reference, type attribute, text].
  const json parsed = read_back("sheet-xml", path, {3});
  EXPECT_TRUE(parsed["errors"].empty()) << parsed["errors"];
  EXPECT_EQ(parsed["formulas"], 0);
  // The formula-looking text is an inline string in the sheet itself, so no formula element is
  // written for it.
  EXPECT_EQ(parsed["sample"]["3"][1], (json{"B4", "inlineStr", "=1+1"}));
  fs::remove(path);
}

// Texts come back as written: markup, control characters, a literal "_xHHHH_", outer blanks; bytes that
// are not UTF-8 become U+FFFD instead of spoiling the workbook.
TEST(SpreadsheetExport, XlsxTextsComeBackAsWritten) {
  // Each pair is the text written and the text expected back. Only the invalid UTF-8 byte changes.
  // Readers of the format turn "_xHHHH_" into the character it names, so the literal ones here
  // check that the writer protects them.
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
      {"\uFFFE", "\uFFFE"},  // characters XML 1.0 cannot hold beyond the controls
      {"a\uFFFFb\uFFFE", "a\uFFFFb\uFFFE"},
      {"_xFFFE_", "_xFFFE_"},
      {"\uFFFD\uFFFC\uEFBF", "\uFFFD\uFFFC\uEFBF"},  // near them, and written as they are
      {"\U0001F600", "\U0001F600"},
      {"\r\n", "\r\n"},
  };
  // One column, so each case is column A of row i + 1, with row 0 as the header.
  ResultTable table("t", {{"关键词", 100}});
  for (const auto& [written, read] : cases) table.append_row(std::vector<std::string>{written});
  const std::string path = temporary("yanzhou-texts.xlsx");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  std::vector<int> wanted;
  // Rows 1 to n are requested, which skips the header.
  for (std::size_t i = 1; i <= cases.size(); ++i) wanted.push_back(static_cast<int>(i));
  const json found = read_back("xlsx", path, wanted);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const json& cell = found["sample"][std::to_string(i + 1)][0];
    EXPECT_EQ(cell[0], cases[i].second);
    EXPECT_EQ(cell[1], "str");
  }
  // The sheet part is XML a strict parser takes, and it holds the same texts.
  const json parsed = read_back("sheet-xml", path, wanted);
  EXPECT_TRUE(parsed["errors"].empty()) << parsed["errors"];
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const json& cell = parsed["sample"][std::to_string(i + 1)][0];
    // Every text is an inline string, including those with controls and characters XML 1.0 cannot
    // hold.
    EXPECT_EQ(cell[1], "inlineStr");
    EXPECT_EQ(cell[2], cases[i].second);
  }
  fs::remove(path);
}

// Each cell as every reader gets it back: the texts guard formulas with an apostrophe and leave numbers
// alone, the tab text has no tab or line break inside a field, the workbook keeps every text as it is.
TEST(SpreadsheetExport, CellsComeBackInEveryFormat) {
  // The two texts guard a cell with an apostrophe when it starts with =, +, -, @, a tab or a CR. A
  // lone sign is left alone, and so is a cell that reads as a number, such as "-2.5", "+3",
  // "-1.5%" or "-1e5". The tab text also turns each tab, CR and LF into a blank after guarding, so
  // "\t=1+1" becomes "' =1+1". The workbook types only "-2.5" and "-1.5%" as numbers.
  const struct {
    const char* cell;
    const char* csv;  // as Python's csv module reads it back
    const char* tab;  // the field of the tab text
    json xlsx;        // the workbook's value: a text, or a number
  } cases[] = {
      {"=HYPERLINK(\"http://example.com\",\"点我\")", "'=HYPERLINK(\"http://example.com\",\"点我\")",
       "'=HYPERLINK(\"http://example.com\",\"点我\")", "=HYPERLINK(\"http://example.com\",\"点我\")"},
      {"=1+1", "'=1+1", "'=1+1", "=1+1"},
      {"+86 138", "'+86 138", "'+86 138", "+86 138"},
      {"-连衣裙", "'-连衣裙", "'-连衣裙", "-连衣裙"},
      {"@SUM(A1:A2)", "'@SUM(A1:A2)", "'@SUM(A1:A2)", "@SUM(A1:A2)"},
      {"\t=1+1", "'\t=1+1", "' =1+1", "\t=1+1"},
      {"\r=1+1", "'\r=1+1", "' =1+1", "\r=1+1"},
      {"-", "-", "-", "-"},  // a lone sign stays
      {"-2.5", "-2.5", "-2.5", -2.5},
      {"+3", "+3", "+3", "+3"},  // a number to the texts' readers; the workbook types only unsigned ones
      {"-1.5%", "-1.5%", "-1.5%", -0.015},
      {"-1e5", "-1e5", "-1e5", "-1e5"},
      {"a=b", "a=b", "a=b", "a=b"},
      {"连衣裙\t长款", "连衣裙\t长款", "连衣裙 长款", "连衣裙\t长款"},
      {"第一行\r\n第二行", "第一行\r\n第二行", "第一行  第二行", "第一行\r\n第二行"},
      {"\n", "\n", " ", "\n"},
      {"a,\"b\"", "a,\"b\"", "a,\"b\"", "a,\"b\""},
      {"\uFFFE\uFFFF", "\uFFFE\uFFFF", "\uFFFE\uFFFF", "\uFFFE\uFFFF"},
  };
  ResultTable table("t", {{"编号", 50}, {"关键词", 100}});
  std::vector<int> wanted;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    table.append_row(std::vector<std::string>{std::to_string(i + 1), cases[i].cell});
    wanted.push_back(static_cast<int>(i + 1));
  }
  const TableSnapshot snapshot = take_snapshot(table);
  const std::string base = temporary("yanzhou-cells");
  for (const char* kind : {"csv", "tab", "xlsx"}) {
    // The tab text is written under ".xls", which export_format_of maps to tab_text.
    const std::string path = base + (std::string(kind) == "tab" ? ".xls" : "." + std::string(kind));
    ASSERT_TRUE(write_export(path, snapshot));
    const json found = read_back(kind, path, wanted);
    // One row per case plus the header.
    EXPECT_EQ(found["rows"], std::size(cases) + 1) << kind;
    if (std::string(kind) == "tab") {
      EXPECT_EQ(found["widths"], json::array({2})) << "every line has its two fields";
      EXPECT_EQ(found["trailing"], "");
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(kind) + " " + cases[i].cell);
      const json& cells = found["sample"][std::to_string(i + 1)];
      ASSERT_EQ(cells.size(), 2u);
      EXPECT_EQ(cells[0][0], std::string(kind) == "xlsx" ? json(i + 1) : json(std::to_string(i + 1)));
      const json expected = std::string(kind) == "csv"   ? json(cases[i].csv)
                            : std::string(kind) == "tab" ? json(cases[i].tab)
                                                         : cases[i].xlsx;
      // Numbers are compared as doubles because values such as -0.015 come back through floating
      // point. Texts must also come back typed "str", not just equal.
      if (expected.is_number()) {
        EXPECT_DOUBLE_EQ(cells[1][0].get<double>(), expected.get<double>());
      } else {
        EXPECT_EQ(cells[1][0], expected);
        EXPECT_EQ(cells[1][1], "str");
      }
    }
    if (std::string(kind) == "xlsx") {
      const json parsed = read_back("sheet-xml", path, wanted);
      EXPECT_TRUE(parsed["errors"].empty()) << parsed["errors"];
      EXPECT_EQ(parsed["formulas"], 0);
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].cell);
        const json& cell = parsed["sample"][std::to_string(i + 1)][1];
        // The sheet XML marks numeric cells with type "n" and every other case as an inline
        // string.
        EXPECT_EQ(cell[1], cases[i].xlsx.is_number() ? "n" : "inlineStr");
        if (!cases[i].xlsx.is_number()) {
          EXPECT_EQ(cell[2], cases[i].xlsx);
        }
      }
    }
    fs::remove(path);
  }
}

// A name of the longest length the system allows is exported in every format, anew and over itself; one
// byte more fails cleanly. No temporary file is left behind.
TEST(SpreadsheetExport, TheLongestNameCanBeExported) {
  // The process id in the folder name keeps concurrent runs apart, and the folder starts empty so
  // the final check can see leftovers.
  const fs::path folder = fs::temp_directory_path() / ("yanzhou-long-names-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // The file system's limit on a single name, in bytes, for this folder.
  const long name_max = pathconf(folder.c_str(), _PC_NAME_MAX);
  ResultTable table("t", {{"编号", 50}, {"关键词", 100}});
  table.append_row(std::vector<std::string>{"1", "连衣裙"});
  const TableSnapshot snapshot = take_snapshot(table);
  // A name of exactly `bytes` bytes, Chinese characters and a filler before the extension.
  auto name_of = [](std::size_t bytes, const std::string& extension) {
    std::string name;
    while (name.size() + 3 + extension.size() <= bytes) name += "长";
    // Each "长" is 3 bytes in UTF-8, and the loop adds them while another one plus the extension
    // still fits. 'a' then fills the exact remainder. For 255 bytes and ".xls", 83 characters make
    // 249 bytes, then 2 fillers and 4 extension bytes give 255.
    return name + std::string(bytes - name.size() - extension.size(), 'a') + extension;
  };
  for (const auto& [kind, extension] : std::vector<std::pair<std::string, std::string>>{
           {"tab", ".xls"}, {"csv", ".csv"}, {"xlsx", ".xlsx"}}) {
    for (std::size_t bytes : {std::size_t{250}, std::size_t{255}}) {
      // A file system with a shorter limit skips the lengths it cannot hold.
      if (static_cast<long>(bytes) > name_max) continue;
      SCOPED_TRACE(kind + " " + std::to_string(bytes));
      const std::string name = name_of(bytes, extension);
      ASSERT_EQ(name.size(), bytes);
      const std::string path = (folder / name).string();
      for (int round = 0; round < 2; ++round) {  // a new file, then the same one replaced
        const auto written = write_export(path, snapshot);
        // On failure the export's message is printed beside the assertion.
        ASSERT_TRUE(written) << export_failure_text(written.fault());
        const json found = read_back(kind, path, {1});
        EXPECT_EQ(found["sample"]["1"][1][0], "连衣裙");
      }
      fs::remove(path);
    }
    // A name one byte past the limit is refused as cannot_write, not cannot_create.
    const auto too_long = write_export(
        (folder / name_of(static_cast<std::size_t>(name_max) + 1, extension)).string(), snapshot);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.fault().kind, ExportFailure::cannot_write);
  }
  // gtest evaluates the streamed message only on failure, so the first leftover entry is named
  // only when the folder is not empty.
  EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
  fs::remove_all(folder);
}

TEST(SpreadsheetExport, AFailedExportKeepsTheFileThatWasThere) {
  auto made = sample_table();
  ResultTable& table = *made;
  const std::string path = temporary("yanzhou-kept.xlsx");
  ASSERT_TRUE(write_export(path, take_snapshot(table)));
  const auto size = fs::file_size(path);
  ResultTable too_long("t", {{"关键词", 100}});
  // A 40000-character cell exceeds the per-cell limit of 32767 characters named in the message, so
  // the workbook export fails as too_large.
  too_long.append_row(std::vector<std::string>{std::string(40000, 'x')});
  auto written = write_export(path, take_snapshot(too_long));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.fault().kind, ExportFailure::too_large);
  EXPECT_NE(export_failure_text(written.fault()).find("32767"), std::string::npos);
  // The size is unchanged, so the earlier workbook was neither truncated nor replaced.
  EXPECT_EQ(fs::file_size(path), size);
  // The temporary file is gone: the folder holds the kept file alone.
  const fs::path folder = fs::temp_directory_path() / ("yanzhou-kept-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string kept = (folder / "kept.xlsx").string();
  ASSERT_TRUE(write_export(kept, take_snapshot(table)));
  ASSERT_FALSE(write_export(kept, take_snapshot(too_long)));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
  // A folder that does not exist fails as cannot_create, before any write is attempted.
  EXPECT_EQ(write_export("/no/such/folder/x.xlsx", take_snapshot(table)).fault().kind,
            ExportFailure::cannot_create);
  fs::remove(path);
}

// A million rows in each format, read back whole: the row count and rows at both ends and between.
TEST(SpreadsheetExport, AMillionRowsInEachFormat) {
  ResultTable table("t", {{"关键词", 100}, {"搜索人气", 70}, {"点击率", 70}});
  constexpr int kRows = 1000000;
  {
    // The rows are appended through one held lock rather than taking the lock a million times.
    auto locked = table.lock();
    for (int i = 0; i < kRows; ++i) {
      locked.append_row(
          std::vector<std::string>{"关键词" + std::to_string(i), std::to_string(i * 7),
                                   std::to_string(i % 100) + "." + std::to_string(i % 10) + "%"});
    }
  }
  const TableSnapshot snapshot = take_snapshot(table);
  // The first data row, one in the middle and the last, counted with the header as row 0.
  const std::vector<int> wanted = {1, 500000, kRows};
  for (const char* kind : {"csv", "xlsx"}) {
    SCOPED_TRACE(kind);
    const std::string path = temporary(std::string("yanzhou-million.") + kind);
    ASSERT_TRUE(write_export(path, snapshot));
    const json found = read_back(kind, path, wanted);
    // The row count includes the header.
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
        // i * 7 stays at most seven digits, within the 11-digit limit, so the workbook holds it as
        // a number.
        EXPECT_EQ(cells[1][0], i * 7);
        EXPECT_DOUBLE_EQ(cells[2][0].get<double>(), std::stod(percent) / 100);
      }
    }
    fs::remove(path);
  }
  // The tab text is not read back. Only its size is checked, against a floor of ten bytes per row.
  const std::string path = temporary("yanzhou-million.xls");
  ASSERT_TRUE(write_export(path, snapshot));
  EXPECT_GT(fs::file_size(path), static_cast<std::uintmax_t>(kRows) * 10);
  fs::remove(path);
}

}  // namespace
}  // namespace yanzhou
