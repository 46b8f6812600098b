#include "offline/workbook_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "offline/biff_reader_process.h"
#include "offline/html_table.h"
#include "offline/text_file.h"

namespace yanzhou {
namespace {

constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

SheetResult read_biff(const std::string& path, BiffReaderProcess* reader) {
  if (reader) return reader->read(path);
  BiffReaderProcess own;
  return own.read(path);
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

SheetResult read_first_sheet_from_bytes(const std::string& bytes) {
  if (bytes.starts_with(kCompoundFile)) {
    // FreeXL reads files only: the bytes go through a private temporary file.
    std::string path = (std::filesystem::temp_directory_path() / "yanzhou-workbook-XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd < 0) return Fault<SheetFailure>{SheetFailure::no_temporary_file, std::strerror(errno)};
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    SheetResult sheet = written ? read_biff(path, nullptr)
                                : SheetResult(Fault<SheetFailure>{SheetFailure::no_temporary_file, path});
    ::unlink(path.c_str());
    return sheet;
  }
  if (looks_like_html(bytes)) return html_table_sheet(decode_html(bytes));
  return read_tab_separated(bytes);
}

SheetResult read_first_sheet(const std::string& path, BiffReaderProcess* reader) {
  std::error_code size_error;
  if (std::uintmax_t size = std::filesystem::file_size(path, size_error);
      !size_error && size > kMaxSheetBytes)
    return Fault<SheetFailure>{SheetFailure::too_large, path};
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  if (!in || !in.read(head, sizeof head)) {
    std::optional<std::string> bytes = read_file_bytes(path);
    if (!bytes) return Fault<SheetFailure>{SheetFailure::cannot_read, path};
    return read_first_sheet_from_bytes(*bytes);
  }
  if (std::string_view(head, sizeof head) == kCompoundFile) return read_biff(path, reader);
  std::optional<std::string> bytes = read_file_bytes(path);
  if (!bytes) return Fault<SheetFailure>{SheetFailure::cannot_read, path};
  return read_first_sheet_from_bytes(*bytes);
}

}  // namespace yanzhou

namespace yanzhou {

std::string sheet_failure_text(const Fault<SheetFailure>& fault) {
  switch (fault.kind) {
    case SheetFailure::cannot_read:
      return "无法读取文件";
    case SheetFailure::too_large:
      return "工作簿内容过大，无法读取";
    case SheetFailure::no_reader:
      return "无法启动工作簿读取程序";
    case SheetFailure::not_a_workbook:
      return "不是可以读取的Excel工作簿";
    case SheetFailure::corrupt:
      return "工作簿已损坏，无法读取";
    case SheetFailure::reader_output:
      return "工作簿读取程序的输出无法识别";
    case SheetFailure::no_temporary_file:
      break;
  }
  return "无法写入临时文件";
}

std::string running_program_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

std::string xls_reader_path(const char* configured, const std::string& program_folder) {
  if (configured && *configured) return configured;
  if (!program_folder.empty()) {
    const std::filesystem::path folder(program_folder);
    std::error_code error;
    for (const std::filesystem::path& place :
         {folder / "yanzhou-xls-reader",
          folder.parent_path() / "libexec" / "yanzhou" / "yanzhou-xls-reader"}) {
      if (std::filesystem::exists(place, error)) return place.string();
    }
  }
  return YANZHOU_XLS_READER_PATH;
}

}  // namespace yanzhou
