// The .xlsx and XML Spreadsheet readers, the format told by the content, and the integration of a folder
// that mixes every form of report with a copy of one of them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/numbers.h"
#include "base/text.h"
#include "offline/cell_value_text.h"
#include "offline/format_sniffer.h"
#include "offline/store_integration.h"
#include "offline/workbook_reader.h"
#include "offline/zip_archive.h"
#include "support/temp_path.h"
#include "tables/table_snapshot.h"
#include "tables/xlsx_workbook.h"

namespace yanzhou {
namespace {

namespace fs = std::filesystem;

const std::string kXlsx = std::string(OFFLINE_FIXTURES) + "/xlsx";
const std::string kMixed = std::string(OFFLINE_FIXTURES) + "/mixed";

struct CellCase {
  std::size_t row, column;
  std::string text;
};

void expect_cells(const Sheet& sheet, const std::vector<CellCase>& cases) {
  for (const CellCase& c : cases) EXPECT_EQ(sheet.cell(c.row, c.column), c.text) << c.row << ":" << c.column;
}

// What the back office's rows 1 to 5 hold, the same in every form of the report.
const std::vector<CellCase> kTitleRows = {
    {1, 0, "店铺关键词报表"}, {5, 0, "第五行"}, {5, 6, "999"}, {5, 12, "99%"}};

TEST(XlsxReader, ReadsSharedAndInlineStringsNumbersAndFormats) {
  SheetResult sheet = read_first_sheet(kXlsx + "/shapes.xlsx");
  ASSERT_TRUE(sheet) << sheet_failure_text(sheet.fault()) << " " << sheet.fault().detail;
  EXPECT_EQ(sheet->used_rows, 9u);  // the second sheet's row 6 is not read; row 8 is empty
  expect_cells(*sheet, kTitleRows);
  expect_cells(*sheet, {
                           {2, 0, "统计时间：2018-01-01 ~ 2018-01-07"},
                           {4, 6, "访客数"},     // an inline string
                           {6, 0, "连衣裙"},     // a shared string in runs, its phonetic reading left out
                           {6, 6, "10"},         // a whole number
                           {6, 11, "100.5"},     // held as written, whatever "0.00" shows
                           {6, 12, "10.00%"},    // 0.1 in "0.00%"
                           {7, 0, "  半身裙 "},  // blanks kept
                           {7, 12, "33.33%"},    // a text
                           {8, 0, ""},           // the empty row
                           {9, 0, "Dress"},
                           {9, 11, "59.9"},
                           {9, 12, "5.23%"},  // 0.0523 in "0.00%"
                       });
}

// The same report as an XML Spreadsheet 2003 named .xls, in UTF-8, UTF-16 and GBK.
TEST(XlsxReader, ReadsXmlSpreadsheetsInEveryEncoding) {
  for (const char* name : {"sheet2003.xls", "sheet2003-utf16.xls", "sheet2003-gbk.xls"}) {
    SCOPED_TRACE(name);
    SheetResult sheet = read_first_sheet(kXlsx + "/" + name);
    ASSERT_TRUE(sheet) << sheet_failure_text(sheet.fault()) << " " << sheet.fault().detail;
    EXPECT_EQ(sheet->used_rows, 8u);
    expect_cells(*sheet, kTitleRows);
    expect_cells(*sheet, {{1, 4, "右"},  // behind a title merged across four columns
                          {6, 0, "连衣裙"},
                          {6, 11, "100.5"},
                          {6, 12, "10.00%"},
                          {7, 0, "  半身裙 "},
                          {8, 12, "5.23%"}});
  }
}

TEST(FormatSniffer, TellsTheFormatByTheContent) {
  const std::string utf16_html = std::string("\xFF\xFE<\0t\0a\0b\0l\0e\0>\0", 16);
  const struct {
    std::string head;
    WorkbookFormat format;
  } cases[] = {
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", WorkbookFormat::biff},
      {"PK\x03\x04rest", WorkbookFormat::xlsx},
      {"  <HTML><body><table>", WorkbookFormat::html},
      {"\xEF\xBB\xBF<table><tr><td>a", WorkbookFormat::html},
      {utf16_html, WorkbookFormat::html},
      {"<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">",
       WorkbookFormat::spreadsheet_xml},
      {"<?xml version=\"1.0\"?><html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><table>",
       WorkbookFormat::html},
      {"\xB1\xEA\xCC\xE2\t1\r\n", WorkbookFormat::tab_text},  // GBK
      {"", WorkbookFormat::tab_text},
      {std::string("\x01\x02\x00\x7F binary", 11), WorkbookFormat::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_workbook_format(c.head), c.format) << c.head;
}

// Text in UTF-16 reads on past a unit that cannot be decoded (a lone surrogate) and a last odd byte.
TEST(FormatSniffer, Utf16ReadsOnPastABrokenUnit) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {std::string("\xFE\xFF\0A\xD8\x3D\0B\x4E\x2D", 10),
       "A\xEF\xBF\xBD"
       "B中"},
      {std::string("\xFE\xFF\0A\xDC\x00\0B\x4E\x2D\0", 11),
       "A\xEF\xBF\xBD"
       "B中"},
      {std::string("\xFF\xFE"
                   "A\0\x3D\xD8"
                   "B\0\x2D\x4E",
                   10),
       "A?B中"},
      {std::string("\xFF\xFE"
                   "A\0B\0\x2D",
                   7),
       "AB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_workbook_text(c.bytes, WorkbookFormat::tab_text), c.text) << c.bytes.size();
}

// A zip read as a workbook whatever its name; text in UTF-16; bytes of no format are not a workbook.
TEST(FormatSniffer, TheNameDoesNotDecide) {
  SheetResult renamed = read_first_sheet(kMixed + "/4-renamed.xls");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->cell(6, 0), "半身裙");
  EXPECT_EQ(renamed->cell(6, 12), "22.22%");
  SheetResult utf16 = read_first_sheet(kXlsx + "/text-utf16.xls");
  ASSERT_TRUE(utf16);
  EXPECT_EQ(utf16->cell(6, 0), "牛仔裤");
  EXPECT_EQ(utf16->cell(6, 9), "2");
  const std::string binary = testing::temp_path("yanzhou-binary.xlsx");
  std::ofstream(binary, std::ios::binary) << std::string("\x00\x01\x02\x03\xFF", 5);
  SheetResult none = read_first_sheet(binary);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.fault().kind, SheetFailure::not_a_workbook);
  fs::remove(binary);
}

// A styles part of hundreds of thousands of formats and cell styles is read once through, not once per
// cell style.
TEST(XlsxReader, ManyStylesFindTheirFormats) {
  SheetResult sheet = read_first_sheet(kXlsx + "/many-styles.xlsx");
  ASSERT_TRUE(sheet) << sheet_failure_text(sheet.fault()) << " " << sheet.fault().detail;
  EXPECT_EQ(sheet->cell(6, 12), "10.0%");
}

TEST(XlsxReader, CellTextsOfNumbers) {
  const struct {
    std::string digits;
    int percent;  // decimals of a percentage format, -1 for none
    std::string text;
  } cases[] = {
      {"10", -1, "10"},
      {"59.9", -1, "59.9"},
      {"0.10", -1, "0.10"},
      {"-2.5", -1, "-2.5"},
      {"59.899999999999999", -1, "59.9"},
      {"1E-3", -1, "0.001"},
      {"x", -1, "x"},
      {"0.0523", 2, "5.23%"},
      {"1.5", 0, "150%"},
      {"-0.015", 1, "-1.5%"},
      {"0.1", 2, "10.00%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.percent < 0 ? held_number_text(c.digits) : percent_text(c.digits, c.percent), c.text)
        << c.digits;
  EXPECT_EQ(percent_decimals("0.00%"), 2);
  EXPECT_EQ(percent_decimals("0%"), 0);
  EXPECT_EQ(percent_decimals("#,##0.000%;[Red]-0.000%"), 3);
  EXPECT_EQ(percent_decimals("0.00"), std::nullopt);
  EXPECT_EQ(percent_decimals("0.00\"%\""), std::nullopt);
}

TEST(ZipArchive, MemberNamesThatLeaveTheArchiveAreRefused) {
  for (const char* name : {"../evil", "a/../../b", "/etc/passwd", "\\x", "C:/x", "a\\..\\b", ""})
    EXPECT_FALSE(is_safe_member_name(name)) << name;
  for (const char* name : {"xl/workbook.xml", "[Content_Types].xml", "a..b/c", "..a"})
    EXPECT_TRUE(is_safe_member_name(name)) << name;
}

// The program's own .xlsx export reads back with the same cells: numbers, percentages, texts that look
// like numbers or formulas, line breaks, tabs, blanks at the ends, characters XML cannot hold.
TEST(XlsxReader, TheProgramsOwnExportReadsBackTheSame) {
  const std::vector<std::vector<std::string>> rows = {
      {"1", "连衣裙", "5.23%", "1200", "0.0523", "150%"},
      {"2", "  两头有空格 ", "-1.5%", "-2.5", "007", "123456789012345678"},
      {"3", "=1+1", "第一行\r\n第二行", "a\tb", "_x0041_", std::string("\x01\x1F", 2)},
      {"4", "", "T恤 & <衬衫>", "0", "1e5", "+3"},
  };
  ResultTable table("整合列表框", {{"编号"}, {"关键词"}, {"a"}, {"b"}, {"c"}, {"d"}});
  for (const auto& row : rows) table.append_row(row);
  const std::string path = testing::temp_path("yanzhou-round-trip.xlsx");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(write_xlsx(fd, take_snapshot(table), {}));
  ::close(fd);
  SheetResult sheet = read_first_sheet(path);
  ASSERT_TRUE(sheet) << sheet_failure_text(sheet.fault()) << " " << sheet.fault().detail;
  EXPECT_EQ(sheet->used_rows, rows.size() + 1);
  EXPECT_EQ(sheet->cell(1, 1), "关键词");
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      EXPECT_EQ(sheet->cell(r + 2, c), rows[r][c]) << r << ":" << c;
  fs::remove(path);
}

// The model of the merge: by trimmed keyword in the order first met, sums by the number conventions, the
// rate of a keyword met more than once recomputed.
std::vector<std::vector<std::string>> merged_model(const std::vector<std::vector<std::string>>& rows) {
  struct Entry {
    std::vector<std::string> cells;
    double visitors, buyers, items, amount;
    bool merged = false;
  };
  std::vector<Entry> entries;
  std::map<std::string, std::size_t> by_keyword;
  for (const auto& row : rows) {  // keyword, visitors, buyers, items, amount, rate
    const std::string key(trim_blanks(row[0]));
    auto found = by_keyword.find(key);
    if (found == by_keyword.end()) {
      by_keyword[key] = entries.size();
      entries.push_back(
          {row, read_number(row[1]), read_number(row[2]), read_number(row[3]), read_number(row[4])});
      continue;
    }
    Entry& entry = entries[found->second];
    entry.visitors += read_number(row[1]);
    entry.buyers += read_number(row[2]);
    entry.items += read_number(row[3]);
    entry.amount += read_number(row[4]);
    entry.merged = true;
  }
  std::vector<std::vector<std::string>> table;
  for (const Entry& entry : entries) {
    std::vector<std::string> out = {std::to_string(table.size() + 1), entry.cells[0]};
    if (!entry.merged) {
      out.insert(out.end(), entry.cells.begin() + 1, entry.cells.end());
    } else {
      for (double sum : {entry.visitors, entry.buyers, entry.items, entry.amount})
        out.push_back(format_real(sum));
      out.push_back(entry.visitors == 0 ? "0"
                                        : format_real(round_to(entry.buyers / entry.visitors * 100, 2)));
    }
    table.push_back(out);
  }
  return table;
}

// .xls BIFF, .xls HTML, .xlsx, an .xlsx named .xls and a copy of the .xlsx: every report merged once, the
// copy named in the closing message.
TEST(StoreIntegration, MergesAMixedFolderAndTellsTheCopies) {
  std::vector<std::vector<std::string>> written;
  std::ifstream manifest(kMixed + "/rows.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 7u) << line;
    written.emplace_back(fields.begin() + 1, fields.end());
  }
  ASSERT_FALSE(written.empty());
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  const IntegrationResult result = integrate_folder(table, kMixed, nullptr, nullptr);
  EXPECT_TRUE(result.unreadable.empty());
  EXPECT_EQ(result.files_read, 4u);
  ASSERT_EQ(result.duplicates.size(), 1u);
  EXPECT_TRUE(result.duplicates[0].ends_with("/5-copy.xlsx"));
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < table.row_count(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < table.column_count(); ++c) rows.back().push_back(table.cell_text(r, c));
  }
  EXPECT_EQ(rows, merged_model(written));
  EXPECT_EQ(integration_closing_message(result), "内容重复，已跳过：\r\n5-copy.xlsx");
  IntegrationResult both = result;
  both.unreadable.push_back({"/x/e.xls", SheetFailure::corrupt});
  EXPECT_EQ(
      integration_closing_message(both),
      "以下文件无法读取，已跳过：\r\ne.xls（工作簿已损坏，无法读取）\r\n内容重复，已跳过：\r\n5-copy.xlsx");
}

// Reports of several hundred rows in the program's own .xlsx form (sheets read in several pieces), their
// keywords met again in the same report and in the others, some with blanks around them: merged as the
// model merges them.
TEST(StoreIntegration, LongReportsMergeAsTheModelSays) {
  std::vector<std::vector<std::string>> written;
  std::vector<std::string> files;
  for (int f = 0; f < 3; ++f) {
    ResultTable table("报表", std::vector<TableColumn>(13));
    for (int r = 0; r < 4; ++r) table.append_row("标题");
    for (int i = 0; i < 700; ++i) {
      const int k = (i * 37 + f * 11) % 90;
      std::vector<std::string> row(13);
      row[0] = (k % 7 == 0 ? " " : "") + std::string("关键词连衣裙") + std::to_string(k % 60);
      row[6] = std::to_string((i * 13 + f) % 500);
      row[9] = std::to_string(i % 9);
      row[10] = std::to_string(i % 11);
      row[11] = std::to_string(i % 300) + "." + std::to_string(i % 10) + "5";
      row[12] = std::to_string(i % 40) + "." + std::to_string(10 + i % 90) + "%";
      written.push_back({row[0], row[6], row[9], row[10], row[11], row[12]});
      table.append_row(row);
    }
    files.push_back(testing::temp_path("yanzhou-long-report-" + std::to_string(f) + ".xlsx"));
    const int fd = ::open(files.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(write_xlsx(fd, take_snapshot(table), {}));
    ::close(fd);
  }
  ResultTable merged("整合列表框", std::vector<TableColumn>(7));
  const IntegrationResult result = integrate_reports(merged, files, nullptr, nullptr);
  EXPECT_EQ(result.files_read, files.size());
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < merged.row_count(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < merged.column_count(); ++c) rows.back().push_back(merged.cell_text(r, c));
  }
  EXPECT_EQ(rows, merged_model(written));
  for (const std::string& file : files) fs::remove(file);
}

}  // namespace
}  // namespace yanzhou
