#include "offline/workbook_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "offline/biff_reader_process.h"
#include "offline/format_sniffer.h"
#include "offline/html_table.h"
#include "offline/spreadsheet_xml.h"
#include "offline/text_file.h"
#include "offline/xlsx_reader.h"

namespace yanzhou {
namespace {

SheetResult read_biff(const std::string& path, BiffReaderProcess* reader) {
  if (reader) return reader->read(path);
  BiffReaderProcess own;
  return own.read(path);
}

// Tab-separated text: a row per line, a cell per tab, grown within the sheet's limits.
SheetResult read_tab_separated(std::string_view text) {
  SheetBuilder sheet;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!sheet.add_row()) break;
    for (std::size_t start = 0;;) {
      std::size_t tab = line.find('\t', start);
      if (!sheet.add_cell(
              line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)))
        break;
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (sheet.too_large()) break;
    pos = end + 1;
  }
  if (sheet.too_large()) return Fault<SheetFailure>{SheetFailure::too_large, {}};
  return sheet.take(sheet.rows());
}

// An HTML table, an XML spreadsheet or tab-separated text. The file's bytes are let go once decoded, and
// a text past the cap is refused before any sheet is grown from it: a reading holds at most the text and
// the sheet.
SheetResult read_text_workbook(std::string bytes, WorkbookFormat format) {
  std::string text = decode_workbook_text(bytes, format);
  std::string().swap(bytes);
  if (text.size() > kMaxSheetBytes) return Fault<SheetFailure>{SheetFailure::too_large, {}};
  switch (format) {
    case WorkbookFormat::html:
      return html_table_sheet(text);
    case WorkbookFormat::spreadsheet_xml:
      return spreadsheet_xml_sheet(text);
    default:
      return read_tab_separated(text);
  }
}

// The first bytes of a file, for the sniffer; empty when it cannot be read (the reading that follows says
// why).
std::string file_head(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(kSniffBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

Fault<SheetFailure> not_a_workbook(const std::string& detail) {
  return {SheetFailure::not_a_workbook, detail};
}

}  // namespace

const std::string& Sheet::cell(std::size_t row, std::size_t column) const {
  static const std::string kEmpty;
  if (row == 0 || row > rows.size() || column >= rows[row - 1].size()) return kEmpty;
  return rows[row - 1][column];
}

SheetResult read_first_sheet_from_bytes(const std::string& bytes) {
  const WorkbookFormat format = sniff_workbook_format(std::string_view(bytes).substr(0, kSniffBytes));
  if (format == WorkbookFormat::biff) {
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
  if (bytes.size() > kMaxSheetBytes) return Fault<SheetFailure>{SheetFailure::too_large, {}};
  if (format == WorkbookFormat::xlsx) return read_xlsx_bytes(bytes);
  if (format == WorkbookFormat::unknown) return not_a_workbook({});
  return read_text_workbook(bytes, format);
}

SheetResult read_first_sheet(const std::string& path, BiffReaderProcess* reader) {
  std::error_code size_error;
  if (std::uintmax_t size = std::filesystem::file_size(path, size_error);
      !size_error && size > kMaxSheetBytes)
    return Fault<SheetFailure>{SheetFailure::too_large, path};
  const WorkbookFormat format = sniff_workbook_format(file_head(path));
  if (format == WorkbookFormat::biff) return read_biff(path, reader);
  if (format == WorkbookFormat::xlsx) return read_xlsx_file(path);  // streamed from the file
  Result<std::string, FileFailure> bytes = read_file_bytes(path);
  if (!bytes) return Fault<SheetFailure>{SheetFailure::cannot_read, path};
  if (bytes->size() > kMaxSheetBytes) return Fault<SheetFailure>{SheetFailure::too_large, path};
  // The format of the bytes read, which a file changed since its head was read may no longer have.
  if (sniff_workbook_format(std::string_view(*bytes).substr(0, kSniffBytes)) != format)
    return read_first_sheet_from_bytes(*bytes);
  if (format == WorkbookFormat::unknown) return not_a_workbook(path);
  SheetResult sheet = read_text_workbook(std::move(*bytes), format);
  if (!sheet && sheet.fault().detail.empty()) return Fault<SheetFailure>{sheet.fault().kind, path};
  return sheet;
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
    case SheetFailure::unsafe_path:
      return "工作簿含有不安全的文件路径，无法读取";
    case SheetFailure::reader_output:
      return "工作簿读取程序的输出无法识别";
    case SheetFailure::reading_error:
      return "读取工作簿时出错";
    case SheetFailure::timed_out:
      return "工作簿读取超时，无法读取";
    case SheetFailure::stopped:
      return "读取已停止";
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
  if (program_folder.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path folder(program_folder);
  const fs::path installed = folder.parent_path() / "libexec" / "yanzhou" / "yanzhou-xls-reader";
  std::error_code error;
  for (const fs::path& place : {folder / "yanzhou-xls-reader", installed})
    if (fs::exists(place, error)) return place.string();
  // The build tree's reader serves only the programs of that tree (tests, benchmarks, a program run
  // where it was built); the path compiled in means nothing once the program is installed elsewhere.
  std::error_code tree_error, folder_error;
  const fs::path build_tree = fs::weakly_canonical(YANZHOU_BUILD_TREE, tree_error);
  const fs::path inside = fs::weakly_canonical(folder, folder_error).lexically_relative(build_tree);
  if (!tree_error && !folder_error && !inside.empty() && *inside.begin() != "..")
    return YANZHOU_XLS_READER_PATH;
  return installed.string();
}

}  // namespace yanzhou
