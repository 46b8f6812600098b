#pragma once
// A zip archive read member by member without trusting what its headers say: the central directory is
// bounded before libzip reads it, member names that climb out of the archive ("..", a leading slash, a
// drive) refuse the whole archive, and a member's inflated bytes are counted as they come, stopped at the
// smaller of its declared size and the caller's cap (a member that inflates past its header is corrupt,
// one whose header is past the cap is too large before a byte is inflated).
//
// A deflated member of at most kMaxWholeMemberBytes (every part of a usual report) is inflated whole, into
// memory of its declared size, by libdeflate (in a third of zlib's time) and its CRC checked. When that
// fails for any reason the member is streamed through libzip instead, from its first byte: a broken
// member is refused just as a streamed one is.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

struct zip;
struct zip_error;
struct zip_file;
struct zip_source;

namespace yanzhou {

// No workbook needs more members, nor a bigger directory; zip64 archives are not taken at all.
inline constexpr std::size_t kMaxZipEntries = 10000;
inline constexpr std::size_t kMaxZipDirectoryBytes = 4u << 20;
// The largest member (declared and compressed) inflated whole rather than streamed.
inline constexpr std::size_t kMaxWholeMemberBytes = 8u << 20;

enum class ZipReadFailure {
  not_a_zip,       // no end of central directory, or libzip refused the archive
  too_large,       // the directory, a member's declared size or its inflated bytes are past their caps
  corrupt,         // a member inflates to more or fewer bytes than its header says, or fails to inflate
  unsafe_name,     // a member name with "..", an absolute path or a drive letter
  missing_member,  // the member asked for is not in the archive
};

// A member being inflated, into whatever memory its reader gives for each piece; read while its archive
// is open.
class ZipMember {
 public:
  ZipMember(ZipMember&& other) noexcept;
  ZipMember& operator=(ZipMember&&) = delete;
  ZipMember(const ZipMember&) = delete;
  ~ZipMember();

  // Inflates up to `size` (at least 1) more bytes into `out`: how many, 0 once the member has ended with
  // the bytes its header declares. After a failure nothing more is read.
  Result<std::size_t, ZipReadFailure> read(char* out, std::size_t size);

 private:
  friend class ZipArchive;
  ZipMember(zip_file* file, std::string name, std::uint64_t declared)
      : file_(file), name_(std::move(name)), declared_(declared) {}
  ZipMember(std::unique_ptr<char[]> whole, std::string name, std::uint64_t declared)
      : whole_(std::move(whole)), name_(std::move(name)), declared_(declared) {}
  Fault<ZipReadFailure> corrupt();

  zip_file* file_ = nullptr;       // streamed
  std::unique_ptr<char[]> whole_;  // or inflated whole, its `declared_` bytes handed out from here
  std::string name_;
  std::uint64_t declared_ = 0;
  std::uint64_t inflated_ = 0;  // handed out so far
  bool failed_ = false;
};

class ZipArchive {
 public:
  static Result<ZipArchive, ZipReadFailure> open_file(const std::string& path);
  // `bytes` must outlive the archive.
  static Result<ZipArchive, ZipReadFailure> open_bytes(std::string_view bytes);
  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&&) = delete;
  ZipArchive(const ZipArchive&) = delete;
  ~ZipArchive();

  bool has(const std::string& name) const;
  // The member to be read, refused when its header declares more than `cap` bytes; at most that many are
  // inflated.
  Result<ZipMember, ZipReadFailure> open_member(const std::string& name, std::size_t cap) const;
  // Hands the member's inflated bytes to `take` piece by piece; `take` returning false stops the reading
  // (and the result is then whatever `take` makes of it: success here). At most `cap` bytes are inflated.
  Result<void, ZipReadFailure> read(const std::string& name, std::size_t cap,
                                    const std::function<bool(std::string_view)>& take) const;
  // The whole member, at most `cap` bytes.
  Result<std::string, ZipReadFailure> read_whole(const std::string& name, std::size_t cap) const;

 private:
  explicit ZipArchive(zip* archive) : archive_(archive) {}
  // Opens the archive of `source` (taken over: freed on failure) and checks it.
  static Result<ZipArchive, ZipReadFailure> opened_from(zip_source* source, zip_error& error);
  static Result<ZipArchive, ZipReadFailure> checked(zip* archive);

  zip* archive_ = nullptr;
};

// Whether the end of an archive (its last 64 KiB and 22 bytes or all of it) describes a directory within
// kMaxZipEntries and kMaxZipDirectoryBytes, for every end record it may hold.
Result<void, ZipReadFailure> check_zip_directory(std::string_view tail);

// Whether a member name stays inside the archive.
bool is_safe_member_name(std::string_view name);

}  // namespace yanzhou
