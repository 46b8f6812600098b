#include "tables/spreadsheet_export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "base/numbers.h"
#include "base/text.h"

namespace yanzhou {
namespace {

constexpr int kMaxWholeDigits = 11;  // Excel's General format shows up to 11 digits as they are
constexpr int kMaxDigits = 15;       // what a double holds exactly
constexpr int kMaxPercentDecimals = 10;
constexpr std::size_t kRowsBetweenReports = 8192;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool needs_quotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void append_csv_field(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// One worksheet written row by row in constant memory, the title row frozen.
class WorkbookWriter {
 public:
  WorkbookWriter(const std::string& path, const std::string& temporary_folder) : folder_(temporary_folder) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder_.data();
    options.use_zip64 = LXW_TRUE;  // a workbook of a million rows passes 4 GB uncompressed
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (!workbook_) return;
    sheet_ = workbook_add_worksheet(workbook_, nullptr);
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
  }
  ~WorkbookWriter() {
    if (workbook_) workbook_close(workbook_);
  }

  std::optional<Fault<ExportFailure>> write(const TableSnapshot& snapshot, const ExportProgress& rows_done) {
    if (!workbook_ || !sheet_) return fault(ExportFailure::cannot_write, "无法创建工作簿");
    if (snapshot.rows.size() + 1 > LXW_ROW_MAX) {
      return fault(ExportFailure::too_large, "表格有 " + std::to_string(snapshot.rows.size()) +
                                                 " 行，xlsx 工作表最多放 1048575 行，请导出为 .xls 或 .csv");
    }
    const auto columns = static_cast<lxw_col_t>(snapshot.titles.size());
    for (lxw_col_t c = 0; c < columns; ++c) {
      // Pixels to character widths (about 7 pixels a character); a hidden column gets a usual width.
      const int pixels = snapshot.widths[c];
      worksheet_set_column(sheet_, c, c, pixels > 0 ? std::max(4.0, pixels / 7.0) : 10.0, nullptr);
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    for (lxw_col_t c = 0; c < columns; ++c) {
      if (auto failed = put_text(0, c, snapshot.titles[c], bold_)) return failed;
    }
    lxw_row_t row = 1;
    for (const PackedCells& cells : snapshot.rows) {
      for (lxw_col_t c = 0; c < columns; ++c) {
        const std::string_view text = cells.get(c);
        if (text.empty()) continue;
        const SheetCell cell = sheet_cell(text);
        lxw_error error = LXW_NO_ERROR;
        if (cell.kind == SheetCell::Kind::text) {
          if (auto failed = put_text(row, c, text, nullptr)) return failed;
        } else {
          error = worksheet_write_number(
              sheet_, row, c, cell.value,
              cell.kind == SheetCell::Kind::percent ? percent(cell.decimals) : nullptr);
        }
        if (error != LXW_NO_ERROR) return fault(ExportFailure::cannot_write, lxw_strerror(error));
      }
      if (++row % kRowsBetweenReports == 0 && rows_done) rows_done(row - 1);
    }
    const lxw_error closed = workbook_close(workbook_);
    workbook_ = nullptr;
    if (closed != LXW_NO_ERROR) return fault(ExportFailure::cannot_write, lxw_strerror(closed));
    return std::nullopt;
  }

 private:
  static Fault<ExportFailure> fault(ExportFailure kind, std::string detail) {
    return {kind, std::move(detail)};
  }

  std::optional<Fault<ExportFailure>> put_text(lxw_row_t row, lxw_col_t column, std::string_view text,
                                               lxw_format* format) {
    text_.assign(text);  // the library takes C strings
    const lxw_error error = worksheet_write_string(sheet_, row, column, text_.c_str(), format);
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
      return fault(ExportFailure::too_large, "第 " + std::to_string(row) + " 行第 " +
                                                 std::to_string(column + 1) +
                                                 " 列超过 xlsx 单元格的 32767 个字符，请导出为 .xls 或 .csv");
    }
    if (error != LXW_NO_ERROR) return fault(ExportFailure::cannot_write, lxw_strerror(error));
    return std::nullopt;
  }

  lxw_format* percent(int decimals) {
    auto [entry, made] = percent_formats_.try_emplace(decimals, nullptr);
    if (made) {
      entry->second = workbook_add_format(workbook_);
      const std::string pattern =
          decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') + "%" : "0%";
      format_set_num_format(entry->second, pattern.c_str());
    }
    return entry->second;
  }

  std::string folder_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* bold_ = nullptr;
  std::map<int, lxw_format*> percent_formats_;
  std::string text_;
};

}  // namespace

ExportFormat export_format_of(std::string_view path) {
  const std::string extension = ascii_lowercase(std::filesystem::path(path).extension().string());
  if (extension == ".xlsx") return ExportFormat::xlsx;
  if (extension == ".csv") return ExportFormat::csv;
  return ExportFormat::tab_text;
}

SheetCell sheet_cell(std::string_view text) {
  SheetCell cell;
  std::string_view body = text;
  const bool percent = body.ends_with('%');
  if (percent) body.remove_suffix(1);
  std::size_t at = body.starts_with('-') ? 1 : 0;
  const std::size_t whole_start = at;
  while (at < body.size() && is_digit(body[at])) ++at;
  const std::size_t whole = at - whole_start;
  if (whole == 0 || (whole > 1 && body[whole_start] == '0')) return cell;
  std::size_t fraction = 0;
  if (at < body.size() && body[at] == '.') {
    const std::size_t fraction_start = ++at;
    while (at < body.size() && is_digit(body[at])) ++at;
    fraction = at - fraction_start;
    if (fraction == 0) return cell;
  }
  if (at != body.size()) return cell;
  const bool fits = fraction == 0 ? whole <= kMaxWholeDigits : whole + fraction <= kMaxDigits;
  if (!fits || (percent && fraction > kMaxPercentDecimals)) return cell;
  cell.kind = percent ? SheetCell::Kind::percent : SheetCell::Kind::number;
  cell.value = percent ? read_number(body) / 100 : read_number(body);
  cell.decimals = static_cast<int>(fraction);
  return cell;
}

namespace {

// The CSV text, telling `rows_done` as it goes.
std::string build_csv(const TableSnapshot& snapshot, const ExportProgress& rows_done) {
  std::string text = "\xEF\xBB\xBF";
  auto line = [&](auto field_of) {
    for (std::size_t c = 0; c < snapshot.titles.size(); ++c) {
      if (c > 0) text += ',';
      append_csv_field(text, field_of(c));
    }
    text += "\r\n";
  };
  line([&](std::size_t c) { return std::string_view(snapshot.titles[c]); });
  std::size_t done = 0;
  for (const PackedCells& row : snapshot.rows) {
    line([&](std::size_t c) { return row.get(c); });
    if (++done % kRowsBetweenReports == 0 && rows_done) rows_done(done);
  }
  return text;
}

}  // namespace

std::string csv_text(const TableSnapshot& snapshot) {
  return build_csv(snapshot, {});
}

Result<void, ExportFailure> write_export(const std::string& path, const TableSnapshot& snapshot,
                                         const ExportProgress& rows_done) {
  switch (export_format_of(path)) {
    case ExportFormat::csv: {
      const std::string text = build_csv(snapshot, rows_done);
      return replace_file(path, [&](int fd, const std::string&) { return write_all(fd, text); });
    }
    case ExportFormat::xlsx:
      return replace_file(path, [&](int, const std::string& temporary) {
        const std::string folder = std::filesystem::path(temporary).parent_path().string();
        return WorkbookWriter(temporary, folder.empty() ? "." : folder).write(snapshot, rows_done);
      });
    case ExportFormat::tab_text:
      break;
  }
  return write_export_file(path, export_text(snapshot));
}

}  // namespace yanzhou
