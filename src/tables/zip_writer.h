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

namespace yanzhou {

class ZipWriter {
 public:
  explicit ZipWriter(int fd);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Each returns false once anything failed; `error()` then says what.
  bool add(std::string_view name, std::string_view bytes);  // a whole member
  bool begin(std::string_view name);                        // a member written in pieces
  bool write(std::string_view bytes);
  bool end();
  bool finish();  // the central directory; the archive is complete after it
  const std::string& error() const { return error_; }

 private:
  struct Member {
    std::string name;
    std::uint64_t header_at = 0;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t size = 0;
  };
  struct Deflater;

  bool deflate_into_output(std::string_view bytes, bool last);
  bool flush_output();
  bool fail(std::string text);

  int fd_;
  std::uint64_t written_ = 0;  // bytes handed to the file so far
  std::string output_;
  std::vector<Member> members_;
  std::unique_ptr<Deflater> deflater_;
  bool open_member_ = false;
  std::string error_;
};

}  // namespace yanzhou
