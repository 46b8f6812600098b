#include "offline/workbook_reader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "offline/html_table.h"
#include "offline/text_file.h"

extern char** environ;

namespace yanzhou {
namespace {

constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Reads the BIFF reader's output as it arrives: "sheet ROWS COLUMNS\n", then for every cell
// "ROW COLUMN LENGTH\n" and LENGTH bytes (a cell's text may begin with blanks or line breaks of its own).
// What the sheet holds is counted as it grows, so that a small crafted file whose cells share one long
// string cannot take more than kMaxSheetBytes.
class ReaderOutput {
 public:
  enum class State { reading, malformed, too_large };

  State feed(std::string_view chunk) {
    pending_.append(chunk);
    std::size_t pos = 0;
    while (state_ == State::reading) {
      if (in_cell_) {
        if (pending_.size() - pos < cell_length_) break;
        store_cell(std::string_view(pending_).substr(pos, cell_length_));
        pos += cell_length_;
        cell_length_ = 0;
        in_cell_ = false;
        continue;
      }
      std::size_t end = pending_.find('\n', pos);
      if (end == std::string::npos) {
        if (pending_.size() - pos > 64) state_ = State::malformed;  // no header line is that long
        break;
      }
      read_header(std::string(pending_, pos, end - pos));
      pos = end + 1;
    }
    pending_.erase(0, pos);
    return state_;
  }

  std::optional<Sheet> finish() {
    if (state_ != State::reading || !have_header_ || in_cell_ || !pending_.empty()) return std::nullopt;
    return std::move(sheet_);
  }

 private:
  void read_header(const std::string& line) {
    unsigned long a = 0, b = 0, c = 0;
    if (!have_header_) {
      if (std::sscanf(line.c_str(), "sheet %lu %lu", &a, &b) != 2 || a > kMaxSheetRows || b > 256) {
        state_ = State::malformed;
        return;
      }
      have_header_ = true;
      sheet_.used_rows = a;
      columns_ = b;
      return;
    }
    if (std::sscanf(line.c_str(), "%lu %lu %lu", &a, &b, &c) != 3 || a >= sheet_.used_rows || b >= columns_) {
      state_ = State::malformed;
      return;
    }
    row_ = a;
    column_ = b;
    cell_length_ = c;
    in_cell_ = true;
    if (c > kMaxSheetBytes) state_ = State::too_large;
  }

  void store_cell(std::string_view text) {
    held_ += text.size() + sizeof(std::string);
    if (sheet_.rows.size() <= row_) {
      held_ += (row_ + 1 - sheet_.rows.size()) * sizeof(std::vector<std::string>);
      sheet_.rows.resize(row_ + 1);
    }
    std::vector<std::string>& cells = sheet_.rows[row_];
    if (cells.size() <= column_) {
      held_ += (column_ + 1 - cells.size()) * sizeof(std::string);
      cells.resize(column_ + 1);
    }
    if (held_ > kMaxSheetBytes) {
      state_ = State::too_large;
      return;
    }
    cells[column_] = text;
  }

  State state_ = State::reading;
  std::string pending_;
  bool have_header_ = false;
  unsigned long columns_ = 0;
  std::size_t row_ = 0, column_ = 0, cell_length_ = 0;
  bool in_cell_ = false;
  std::size_t held_ = 0;
  Sheet sheet_;
};

SheetResult read_biff(const std::string& path) {
  std::string reader = xls_reader_path(std::getenv("YANZHOU_XLS_READER"), running_program_folder());
  int out[2];
  if (pipe(out) != 0) return Fault<SheetFailure>{SheetFailure::no_reader, path};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {reader.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return Fault<SheetFailure>{SheetFailure::no_reader, path};
  }
  ReaderOutput output;
  ReaderOutput::State state = ReaderOutput::State::reading;
  char buffer[65536];
  for (ssize_t n; state == ReaderOutput::State::reading && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    state = output.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (state != ReaderOutput::State::reading) kill(pid, SIGKILL);  // nothing more of it is wanted
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (state == ReaderOutput::State::too_large) return Fault<SheetFailure>{SheetFailure::too_large, path};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fault<SheetFailure>{WIFEXITED(status) ? SheetFailure::not_a_workbook : SheetFailure::corrupt,
                               path};
  std::optional<Sheet> sheet = output.finish();
  if (!sheet) return Fault<SheetFailure>{SheetFailure::reader_output, path};
  return std::move(*sheet);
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
    SheetResult sheet =
        written ? read_biff(path) : SheetResult(Fault<SheetFailure>{SheetFailure::no_temporary_file, path});
    ::unlink(path.c_str());
    return sheet;
  }
  if (looks_like_html(bytes)) return html_table_sheet(decode_html(bytes));
  return read_tab_separated(bytes);
}

SheetResult read_first_sheet(const std::string& path) {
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
  if (std::string_view(head, sizeof head) == kCompoundFile) return read_biff(path);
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
