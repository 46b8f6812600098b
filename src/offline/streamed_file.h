#pragma once
// A big file read in order without ever holding all of it: its bytes lie in one reserved stretch of
// memory that is filled a piece at a time as a reader moves on (read from the file, so a file changed
// meanwhile gives wrong bytes, never a crash), and the pieces the reader has passed are given back.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "offline/file_failure.h"

namespace yanzhou {

class StreamedFile {
 public:
  // The file, or why it cannot be read this way: it cannot be opened, is no regular file, or no stretch
  // of memory can be reserved for it.
  static Result<StreamedFile, FileFailure> open(const std::string& path);
  StreamedFile(StreamedFile&& other) noexcept;
  StreamedFile& operator=(StreamedFile&&) = delete;
  StreamedFile(const StreamedFile&) = delete;
  ~StreamedFile();

  // All the file's bytes; only those up to loaded() are filled in (and not yet released).
  std::string_view bytes() const { return {data_, size_}; }
  std::size_t loaded() const { return loaded_; }
  // A second reader of the same file, with a stretch of its own, or why the system refused one.
  Result<StreamedFile, FileFailure> another_reader() const;
  // The bytes before `from` are never read: filling begins there. Only before anything is loaded.
  void start_at(std::size_t from) { loaded_ = std::max(loaded_, std::min(from, size_)); }
  // Fills the bytes up to at least `end` (a few megabytes more at a time); returns loaded().
  std::size_t load_to(std::size_t end);
  // The bytes from `from` to `to` are not read again: the memory they fill is given back.
  void release(std::size_t from, std::size_t to);

  // Reads `count` bytes at `offset` into `out`, past the stretch (a short file leaves the rest as zeros).
  Result<void, FileFailure> read_at(std::size_t offset, char* out, std::size_t count) const;

  // Calls `scan` on consecutive pieces of about `piece` bytes, each ending where a UTF-8 character
  // begins, read straight from the file (the stretch stays untouched); stops when `scan` says false.
  // Returns whether every piece was scanned, or the fault of the read that failed.
  template <class Scan>
  Result<bool, FileFailure> scan_in_pieces(std::size_t piece, Scan scan) const {
    std::string buffer;
    for (std::size_t from = 0; from < size_;) {
      const std::size_t want = std::min(size_ - from, std::max<std::size_t>(piece, 1) + 3);
      buffer.resize(want);
      if (Result<void, FileFailure> read = read_at(from, buffer.data(), want); !read) return read.fault();
      auto inside_character = [&](std::size_t at) {
        return at < want && (static_cast<unsigned char>(buffer[at]) & 0xC0) == 0x80;
      };
      // Back to a byte that is not a continuation byte, so no character is cut (at most three steps); a
      // piece shorter than its first character takes that character whole.
      std::size_t to = std::min(want, std::max<std::size_t>(piece, 1));
      for (int step = 0; step < 3 && to > 1 && inside_character(to); ++step) --to;
      while (inside_character(to)) ++to;
      if (!scan(std::string_view(buffer).substr(0, to))) return false;
      from += to;
    }
    return true;
  }

 private:
  StreamedFile(int fd, char* data, std::size_t size) : fd_(fd), data_(data), size_(size) {}
  // A stretch for `fd`'s `size` bytes: reserved, not yet memory. `fd` is closed when none can be.
  static Result<StreamedFile, FileFailure> reserve(int fd, std::size_t size);

  int fd_ = -1;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t loaded_ = 0;
};

}  // namespace yanzhou
