/*
 * Writes a snapshot as an xlsx workbook into an open file. write_xlsx checks the sheet limits,
 * adds the fixed package parts (content types, relationships, workbook, styles) to a ZipWriter,
 * and then streams the worksheet member through SheetWriter. SheetWriter builds the sheet XML in a
 * string buffer and hands it to the archive whenever the buffer passes kSheetPieceSize, so a large
 * table never sits in memory as one XML text. Each cell's form comes from sheet_cell, and the
 * style indexes written on cells must match the order of the cellXfs entries in styles().
 */
#include "tables/xlsx_workbook.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/utf8.h"
#include "tables/zip_writer.h"

namespace yanzhou {
namespace {

constexpr int kFirstPercentStyle = 2;  // styles: 0 plain, 1 bold title, 2 + n a percentage with n decimals
// The sheet buffer goes to the archive once it holds 1 << 18 bytes, that is 256 KiB.
constexpr std::size_t kSheetPieceSize = 1 << 18;

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string content_types() {
  return std::string(kXmlDeclaration) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "</Types>";
}

std::string package_relationships() {
  return std::string(kXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         std::string(kRelationshipsNamespace) +
         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

std::string workbook() {
  return std::string(kXmlDeclaration) + "<workbook xmlns=\"" + std::string(kMainNamespace) + "\" xmlns:r=\"" +
         std::string(kRelationshipsNamespace) +
         "\"><bookViews><workbookView/></bookViews>"
         "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

std::string workbook_relationships() {
  const std::string type = std::string(kRelationshipsNamespace);
  return std::string(kXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         type + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + type +
         "/styles\" Target=\"styles.xml\"/></Relationships>";
}

// Number format of a percentage with `decimals` decimals: Excel's own 9 ("0%") and 10 ("0.00%"), the
// others defined in the workbook from 164 on.
int percent_format_id(int decimals) {
  // For example, 0 decimals give 9, 2 give 10 and 3 give 167, so the counts 0 to 10 use the IDs 9,
  // 10 and 165 to 174.
  return decimals == 0 ? 9 : decimals == 2 ? 10 : 164 + decimals;
}

std::string styles() {
  std::string formats;
  // Counts the custom formats for the numFmts count: decimals 1 and 3 to 10, nine in all.
  int custom = 0;
  for (int decimals = 1; decimals <= kMaxPercentDecimals; ++decimals) {
    if (percent_format_id(decimals) < 164) continue;
    formats += "<numFmt numFmtId=\"" + std::to_string(percent_format_id(decimals)) + "\" formatCode=\"0." +
               std::string(static_cast<std::size_t>(decimals), '0') + "%\"/>";
    ++custom;
  }
  std::string cell_styles =
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
  // One xf for each decimals count from 0 to 10 follows the plain and bold ones, in the order that
  // the style index 2 + n relies on. This is why the cellXfs count below is 2 + 10 + 1 = 13.
  for (int decimals = 0; decimals <= kMaxPercentDecimals; ++decimals) {
    cell_styles += "<xf numFmtId=\"" + std::to_string(percent_format_id(decimals)) +
                   "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
  }
  // Font 0 is plain and font 1 is the same font in bold; the title style 1 refers to font 1.
  const std::string font = "<sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>";
  return std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + std::string(kMainNamespace) +
         "\"><numFmts count=\"" + std::to_string(custom) + "\">" + formats +
         "</numFmts><fonts count=\"2\"><font>" + font + "</font><font><b/>" + font +
         "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"" +
         std::to_string(kFirstPercentStyle + kMaxPercentDecimals + 1) + "\">" + cell_styles +
         "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
         "builtinId=\"0\"/></cellStyles>"
         "</styleSheet>";
}

std::string column_letters(std::size_t column) {
  std::string letters;
  // Base 26 without a zero digit: column 0 gives "A" and 25 gives "Z", while 26 gives n = 27 and
  // so "AA".
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), 'A' + (n - 1) % 26);
  return letters;
}

void append_number(std::string& out, std::uint64_t value) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

void append_real(std::string& out, double value) {
  std::array<char, 32> digits{};
  // Without a format, to_chars writes the shortest text that reads back as the same double, for
  // example 10.7109375.
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// Excel's stored width of a column `characters` wide: whole pixels of 7-pixel digits and 5 pixels of
// padding, kept to 1/256 of a character, as Excel writes it itself.
double excel_width(double characters) {
  // Example: 10 characters give floor(70.5) + 5 = 75 pixels, and 75 / 7 × 256 = 2742.86 is kept as
  // 2742 / 256 = 10.7109375.
  const double pixels = std::floor(characters * 7 + 0.5) + 5;
  return std::floor(pixels / 7 * 256) / 256;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_xHHHH_" in a text would be read back as the character it names; its underscore is escaped itself.
bool starts_escape_form(std::string_view text, std::size_t at) {
  // Needs seven bytes from `at`, where the caller found the underscore: "_x0041_" matches, while
  // "_x41_" and "_X0041_" do not.
  return at + 7 <= text.size() && text[at + 1] == 'x' && is_hex(text[at + 2]) && is_hex(text[at + 3]) &&
         is_hex(text[at + 4]) && is_hex(text[at + 5]) && text[at + 6] == '_';
}

void append_escape_form(std::string& out, char32_t code) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  // Writes four hex digits, high one first: CR (13) becomes "_x000D_" and U+FFFE becomes
  // "_xFFFE_".
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  out += '_';
}

// U+FFFE and U+FFFF (EF BF BE, EF BF BF): the only characters of valid UTF-8 beyond the control
// characters that XML 1.0 cannot hold (surrogates are not valid UTF-8 and never get here).
char32_t non_xml_character_at(std::string_view text, std::size_t at) {
  // Looks at the two bytes after the 0xEF the caller found. Too few bytes left, or a second byte
  // other than 0xBF, gives 0, meaning an ordinary character.
  if (at + 2 >= text.size() || static_cast<unsigned char>(text[at + 1]) != 0xBF) return 0;
  const auto last = static_cast<unsigned char>(text[at + 2]);
  return last == 0xBE ? 0xFFFE : last == 0xBF ? 0xFFFF : 0;
}

// Text as worksheet XML: markup characters as entities, characters XML cannot hold as "_xHHHH_" (control
// characters, U+FFFE and U+FFFF, and CR, which an XML reader would fold into the LF behind it).
void append_sheet_text(std::string& out, std::string_view text) {
  // Plain runs are copied whole: `plain_from` marks the first byte not yet copied, and each escape
  // first flushes the run before it.
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xEF) {
      if (const char32_t code = non_xml_character_at(text, i)) {
        out.append(text.substr(plain_from, i - plain_from));
        append_escape_form(out, code);
        // Skips the two bytes just escaped. Any other sequence that starts with 0xEF falls through
        // as plain text.
        i += 2;
        plain_from = i + 1;
      }
      continue;
    }
    const bool special = c < 0x20 || c == '&' || c == '<' || c == '>' || c == '_';
    if (!special) continue;
    // Tab and LF stay as they are. An underscore is escaped only where it begins an escape form,
    // so "_x0041_" is written as "_x005F_x0041_" and reads back as itself.
    if (c == '\t' || c == '\n' || (c == '_' && !starts_escape_form(text, i))) continue;
    out.append(text.substr(plain_from, i - plain_from));
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      append_escape_form(out, c);
    }
    plain_from = i + 1;
  }
  out.append(text.substr(plain_from));
}

std::size_t code_points(std::string_view text) {
  // Counts every byte that is not a continuation byte (10xxxxxx), so each UTF-8 character counts
  // once.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Fault<ExportFailure> too_large(std::string detail) {
  return {ExportFailure::too_large, std::move(detail)};
}

// The worksheet part, written piece by piece into the archive's open member.
class SheetWriter {
 public:
  SheetWriter(ZipWriter& zip, const TableSnapshot& snapshot) : zip_(zip), snapshot_(snapshot) {
    for (std::size_t c = 0; c < snapshot.titles.size(); ++c) columns_.push_back(column_letters(c));
    // Reserved once: a whole piece plus 64 KiB of slack for the row that carries the buffer past
    // the threshold.
    xml_.reserve(kSheetPieceSize + (1 << 16));
  }

  // A cell the format cannot hold is a fault; a failed write of the archive ends the sheet early and is
  // the archive's own fault, which ending its member reports.
  Result<void, ExportFailure> write(const ExportProgress& rows_done) {
    begin_sheet();
    // The titles take row 1 with the bold style 1, and table rows follow from row 2, so `row - 1`
    // is the table's row number.
    begin_row(1);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (auto put = put_text(1, c, snapshot_.titles[c], " s=\"1\""); !put) return put;
    }
    xml_ += "</row>";
    std::uint64_t row = 1;
    for (const PackedCells& cells : snapshot_.rows) {
      begin_row(++row);
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const std::string_view text = cells.get(c);
        // An empty cell gets no element at all.
        if (text.empty()) continue;
        const SheetCell cell = sheet_cell(text);
        if (cell.kind == SheetCell::Kind::text) {
          if (auto put = put_text(row, c, text, {}); !put) return put;
        } else {
          put_number(c, text, cell);
        }
      }
      xml_ += "</row>";
      // The buffer is sent only after a closing row tag, so every piece but the last ends on a
      // whole row.
      if (xml_.size() >= kSheetPieceSize && !send()) return {};
      // `row - 1` is the number of table rows written so far, so progress is told after 8192,
      // 16384 and so on.
      if ((row - 1) % kExportRowsBetweenReports == 0 && rows_done) rows_done(row - 1);
    }
    xml_ +=
        "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
    send();
    return {};
  }

 private:
  bool send() {
    const bool sent = zip_.write(xml_).ok();
    // The buffer is cleared whether or not the write worked, so a failed piece is not sent again.
    xml_.clear();
    return sent;
  }

  void begin_sheet() {
    xml_ += kXmlDeclaration;
    xml_ += "<worksheet xmlns=\"";
    xml_ += kMainNamespace;
    xml_ += "\" xmlns:r=\"";
    xml_ += kRelationshipsNamespace;
    xml_ += "\"><dimension ref=\"A1";
    // The used range: one column and no rows give "A1", while three columns and 100 rows give
    // "A1:C101".
    if (columns_.size() > 1 || !snapshot_.rows.empty()) {
      xml_ += ':';
      xml_ += columns_.empty() ? std::string("A") : columns_.back();
      append_number(xml_, snapshot_.rows.size() + 1);
    }
    // Freezes the title row: the split lies below row 1, and the pane below it starts at A2.
    xml_ +=
        "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane ySplit=\"1\" "
        "topLeftCell=\"A2\" "
        "activePane=\"bottomLeft\" state=\"frozen\"/><selection "
        "pane=\"bottomLeft\"/></sheetView></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/><cols>";
    // Example: a 150-pixel column is 21.43 characters, which gives floor(150.5) + 5 = 155 pixels
    // and a stored width of 22.140625. A 20-pixel column is raised to 4 characters.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      // Pixels to character widths (about 7 pixels a character); a hidden column gets a usual width.
      const int pixels = snapshot_.widths[c];
      xml_ += "<col min=\"";
      append_number(xml_, c + 1);
      xml_ += "\" max=\"";
      append_number(xml_, c + 1);
      xml_ += "\" width=\"";
      append_real(xml_, excel_width(pixels > 0 ? std::max(4.0, pixels / 7.0) : 10.0));
      xml_ += "\" customWidth=\"1\"/>";
    }
    xml_ += "</cols><sheetData>";
  }

  void begin_row(std::uint64_t row) {
    row_digits_.clear();
    // The row's digits are kept, so each cell reference is its column letters plus these: "C" and
    // "101" give "C101".
    append_number(row_digits_, row);
    xml_ += "<row r=\"";
    xml_ += row_digits_;
    xml_ += "\">";
  }

  void begin_cell(std::size_t column) {
    xml_ += "<c r=\"";
    xml_ += columns_[column];
    xml_ += row_digits_;
    xml_ += '"';
  }

  void put_number(std::size_t column, std::string_view text, const SheetCell& cell) {
    begin_cell(column);
    // A percentage takes style 2 + decimals. A plain number has no style attribute, and its text
    // goes into <v> unchanged; sheet_cell has already limited that text to digits, a point and a
    // minus.
    if (cell.kind == SheetCell::Kind::percent) {
      xml_ += " s=\"";
      append_number(xml_, static_cast<std::uint64_t>(kFirstPercentStyle + cell.decimals));
      xml_ += '"';
    }
    xml_ += "><v>";
    if (cell.kind == SheetCell::Kind::percent) {
      xml_ += sheet_value_text(text, cell);
    } else {
      xml_ += text;
    }
    xml_ += "</v></c>";
  }

  Result<void, ExportFailure> put_text(std::uint64_t row, std::size_t column, std::string_view text,
                                       std::string_view style) {
    if (text.empty()) return {};
    std::string repaired;
    // Invalid UTF-8 is repaired into `repaired`, which `text` then views, so the view stays valid
    // for the rest of this call.
    if (!is_valid_utf8(text)) text = repaired = to_valid_utf8(text);
    // The byte count is checked first: a text of at most kXlsxMaxCellCharacters bytes cannot hold
    // more characters than that, so only longer texts are counted.
    if (text.size() > kXlsxMaxCellCharacters && code_points(text) > kXlsxMaxCellCharacters) {
      return too_large("第 " + std::to_string(row - 1) + " 行第 " + std::to_string(column + 1) +
                       " 列超过 xlsx 单元格的 32767 个字符，请导出为 .xls 或 .csv");
    }
    begin_cell(column);
    xml_ += style;
    xml_ += " t=\"inlineStr\"><is><t";
    // xml:space="preserve" keeps leading or trailing blanks as they are written.
    if (is_blank(text.front()) || is_blank(text.back())) xml_ += " xml:space=\"preserve\"";
    xml_ += '>';
    append_sheet_text(xml_, text);
    xml_ += "</t></is></c>";
    return {};
  }

  ZipWriter& zip_;
  const TableSnapshot& snapshot_;
  std::vector<std::string> columns_;
  std::string row_digits_;
  std::string xml_;
};

}  // namespace

std::string sheet_value_text(std::string_view text, const SheetCell& cell) {
  if (cell.kind != SheetCell::Kind::percent) return std::string(text);
  // Builds the hundredth as decimal text rather than from cell.value, so no binary rounding enters
  // the file; the point moves two digits to the left.
  std::string_view body = text.substr(0, text.size() - 1);
  const bool negative = body.starts_with('-');
  if (negative) body.remove_prefix(1);
  const std::size_t point = body.find('.');
  std::string digits(body.substr(0, point));
  if (point != std::string_view::npos) digits += body.substr(point + 1);
  // The decimal point two places further left: whole digits beyond the last two stay whole.
  const std::size_t whole_digits = point == std::string_view::npos ? body.size() : point;
  // Examples: "1234%" splits into "12" and "34", giving 12.34; "5%" into "0" and "05", giving
  // 0.05; "12.5%" into "0" and "125", giving 0.125.
  std::string whole = whole_digits > 2 ? digits.substr(0, whole_digits - 2) : "0";
  std::string fraction =
      whole_digits >= 2 ? digits.substr(whole_digits - 2) : std::string(2 - whole_digits, '0') + digits;
  // Leading whole zeros are removed but one whole digit always stays, and trailing fraction zeros
  // are removed. So "100%" becomes "1" and "00", written as "1", and "-0.5%" gives "-0.005".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  fraction.erase(fraction.find_last_not_of('0') + 1);
  std::string out = negative ? "-" + whole : whole;
  if (!fraction.empty()) out += '.' + fraction;
  return out;
}

Result<void, ExportFailure> write_xlsx(int fd, const TableSnapshot& snapshot,
                                       const ExportProgress& rows_done) {
  // One sheet row goes to the titles, so the table's rows plus one must fit.
  if (snapshot.rows.size() + 1 > kXlsxMaxRows) {
    return too_large("表格有 " + std::to_string(snapshot.rows.size()) +
                     " 行，xlsx 工作表最多放 1048575 行，请导出为 .xls 或 .csv");
  }
  if (snapshot.titles.size() > kXlsxMaxColumns) {
    return too_large("表格有 " + std::to_string(snapshot.titles.size()) +
                     " 列，xlsx 工作表最多放 16384 列，请导出为 .xls 或 .csv");
  }
  ZipWriter zip(fd);
  // Each step runs only while every earlier one worked, so the first zip fault is the one reported
  // at the end.
  Result<void, ZipFailure> zipped = zip.add("[Content_Types].xml", content_types());
  if (zipped) zipped = zip.add("_rels/.rels", package_relationships());
  if (zipped) zipped = zip.add("xl/workbook.xml", workbook());
  if (zipped) zipped = zip.add("xl/_rels/workbook.xml.rels", workbook_relationships());
  if (zipped) zipped = zip.add("xl/styles.xml", styles());
  if (zipped) zipped = zip.begin("xl/worksheets/sheet1.xml");
  if (zipped) {
    // A cell too large returns its fault at once and leaves the archive unfinished; replace_file
    // then deletes the temporary file.
    if (auto sheet = SheetWriter(zip, snapshot).write(rows_done); !sheet) return sheet;
  }
  if (zipped) zipped = zip.end();
  if (zipped) zipped = zip.finish();
  if (zipped) return {};
  return Fault<ExportFailure>{ExportFailure::cannot_write, zip_failure_text(zipped.fault())};
}

}  // namespace yanzhou
