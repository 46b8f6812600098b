// yanzhou-xls-reader --serve: reads BIFF .xls workbooks with FreeXL, one after another, for the program
// that started it: file paths come in on standard input, the first sheet of each goes out on standard
// output (the stream is described in offline/sheet_stream.h). It runs in a process of its own because a
// corrupt workbook can crash FreeXL: the program then reports that file as unreadable, starts a new reader
// and goes on. It ends when its input ends.

#include <freexl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "offline/sheet_stream.h"
#include "offline/workbook_reader.h"

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

bool read_exact(void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::read(STDIN_FILENO, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(std::string& out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  out.clear();
  return true;
}

std::string cell_text(const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT:
      return std::to_string(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return yanzhou::number_text(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return value.value.text_value ? value.value.text_value : "";
    default:
      return {};  // empty, or a formula without a stored value
  }
}

// The reply for one workbook, written as it is read.
bool send_sheet(const std::string& path, std::string& out) {
  const void* handle = nullptr;
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK ||
      freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
    if (handle) freexl_close(handle);
    out += 'R';
    return write_all(out);
  }
  out += 'S';
  yanzhou::append_u32(out, rows);
  yanzhou::append_u32(out, columns);
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
      const std::string text = cell_text(value);
      if (text.empty()) continue;
      yanzhou::append_u32(out, r);
      yanzhou::append_u32(out, c);
      yanzhou::append_u32(out, static_cast<std::uint32_t>(text.size()));
      out += text;
      if (out.size() >= kFlushAt && !write_all(out)) {
        freexl_close(handle);
        return false;
      }
    }
  }
  freexl_close(handle);
  yanzhou::append_u32(out, yanzhou::kEndOfSheet);
  return write_all(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
    std::fprintf(stderr, "usage: yanzhou-xls-reader --serve  (paths in, sheets out; started by yanzhou)\n");
    return 2;
  }
  std::string out;
  for (;;) {
    std::uint32_t length = 0;
    if (!read_exact(&length, sizeof length)) return 0;  // the program closed the connection
    if (length == 0 || length > yanzhou::kMaxReaderPath) return 2;
    std::string path(length, '\0');
    if (!read_exact(path.data(), length) || !send_sheet(path, out)) return 1;
  }
}
