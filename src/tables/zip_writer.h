#pragma once
// A zip archive written front to back into an open file, one member after another, each deflated as its
// bytes come (zlib's fastest level: a million-row sheet is hundreds of megabytes of XML). A member's
// checksum and sizes go into its header once it ends; zip64 fields are used where a size or a place in the
// file passes 4 GiB, so a member of any size can be written without knowing its size beforehand.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace yanzhou {

enum class ZipFailure {
  no_deflater,    // zlib's deflater could not be started
  member_open,    // a member was begun, or the archive finished, while a member was still open
  no_member,      // bytes were written, or a member ended, with no member open
  name_too_long,  // a member's name does not fit the 16-bit length of its header
  deflate,        // zlib refused to deflate the bytes
  cannot_write,   // writing the archive to the file failed (the detail is the system's text)
};
// The text of a failed archive, as the export's message names it.
std::string zip_failure_text(const Fault<ZipFailure>& fault);

class ZipWriter {
 public:
  explicit ZipWriter(int fd);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Once anything failed, each returns that first fault and writes nothing more.
  Result<void, ZipFailure> add(std::string_view name, std::string_view bytes);  // a whole member
  Result<void, ZipFailure> begin(std::string_view name);                        // a member written in pieces
  Result<void, ZipFailure> write(std::string_view bytes);
  Result<void, ZipFailure> end();
  Result<void, ZipFailure> finish();  // the central directory; the archive is complete after it

 private:
  struct Member {
    std::string name;
    std::uint64_t header_at = 0;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t size = 0;
  };
  struct Deflater;

  Result<void, ZipFailure> deflate_into_output(std::string_view bytes, bool last);
  Result<void, ZipFailure> flush_output();
  // Keeps the first fault and returns it.
  Result<void, ZipFailure> fail(ZipFailure kind, std::string detail = {});

  int fd_;
  std::uint64_t written_ = 0;  // bytes handed to the file so far
  std::string output_;
  std::vector<Member> members_;
  std::unique_ptr<Deflater> deflater_;
  bool open_member_ = false;
  Result<void, ZipFailure> state_;  // ok until the first fault, which it then keeps
};

}  // namespace yanzhou
