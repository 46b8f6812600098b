#include "offline/workbook_reader.h"

#include <freexl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "offline/html_table.h"
#include "offline/text_file.h"

namespace yanzhou {
namespace {

constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::optional<Sheet> read_biff(const std::string& path, std::string& error) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    error = "不是可以读取的Excel工作簿";
    return std::nullopt;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
    freexl_close(handle);
    error = "工作簿没有可以读取的工作表";
    return std::nullopt;
  }
  Sheet sheet;
  sheet.used_rows = rows;
  sheet.rows.resize(rows);
  for (unsigned int r = 0; r < rows; ++r) {
    std::vector<std::string>& row = sheet.rows[r];
    row.resize(columns);
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
      switch (value.type) {
        case FREEXL_CELL_INT:
          row[c] = std::to_string(value.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          row[c] = number_text(value.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (value.value.text_value) row[c] = value.value.text_value;
          break;
        default:
          break;  // empty, or a formula without a stored value
      }
    }
  }
  freexl_close(handle);
  return sheet;
}

bool looks_like_html(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '<') return false;
  std::string head = ascii_lowercase(text.substr(first, 512));
  return head.find("<table") != std::string::npos || head.find("<html") != std::string::npos ||
         head.find("<!doctype") != std::string::npos || head.find("<meta") != std::string::npos ||
         head.find("<?xml") != std::string::npos || head.find("<tr") != std::string::npos;
}

Sheet read_tab_separated(std::string_view bytes) {
  std::string text = decode_text_file(bytes);
  Sheet sheet;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string> cells;
    for (std::size_t start = 0;;) {
      std::size_t tab = line.find('\t', start);
      cells.emplace_back(
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    sheet.rows.push_back(std::move(cells));
    pos = end + 1;
  }
  sheet.used_rows = sheet.rows.size();
  return sheet;
}

}  // namespace

const std::string& Sheet::cell(std::size_t row, std::size_t column) const {
  static const std::string kEmpty;
  if (row == 0 || row > rows.size() || column >= rows[row - 1].size()) return kEmpty;
  return rows[row - 1][column];
}

std::string number_text(double value) {
  if (!std::isfinite(value)) return "0";
  char text[40];
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.15g", value);
  }
  return text;
}

std::optional<Sheet> read_first_sheet_from_bytes(const std::string& bytes, std::string& error) {
  if (bytes.starts_with(kCompoundFile)) {
    // FreeXL reads files only: the bytes go through a private temporary file.
    std::string path = (std::filesystem::temp_directory_path() / "yanzhou-workbook-XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd < 0) {
      error = "无法写入临时文件";
      return std::nullopt;
    }
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    std::optional<Sheet> sheet = written ? read_biff(path, error) : std::nullopt;
    ::unlink(path.c_str());
    return sheet;
  }
  if (looks_like_html(bytes)) return html_table_sheet(decode_html(bytes));
  return read_tab_separated(bytes);
}

std::optional<Sheet> read_first_sheet(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  if (!in || !in.read(head, sizeof head)) {
    std::optional<std::string> bytes = read_file_bytes(path);
    if (!bytes) {
      error = "无法读取文件";
      return std::nullopt;
    }
    return read_first_sheet_from_bytes(*bytes, error);
  }
  if (std::string_view(head, sizeof head) == kCompoundFile) return read_biff(path, error);
  std::optional<std::string> bytes = read_file_bytes(path);
  if (!bytes) {
    error = "无法读取文件";
    return std::nullopt;
  }
  return read_first_sheet_from_bytes(*bytes, error);
}

}  // namespace yanzhou
