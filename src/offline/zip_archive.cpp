/*
 * Opens zip archives from a file or from memory through libzip after bounding the central
 * directory from the archive's tail, and refuses archives with too many entries or with member
 * names that leave the archive. open_member checks a member's declared size against the caller's
 * cap, then either inflates it whole with libdeflate and checks its CRC, or streams it through
 * libzip. ZipMember::read hands out bytes from either source and fails when their count differs
 * from the header's. read and read_whole build on open_member with 64 KiB pieces, and every call
 * that opens an archive or a member holds time_conversion_lock().
 */
#include "offline/zip_archive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <utility>

#include "base/time_conversion.h"

namespace yanzhou {
namespace {

constexpr std::string_view kEndOfDirectory = "PK\x05\x06";
constexpr std::string_view kZip64Locator = "PK\x06\x07";
// The fixed part of the end of central directory record, before its comment.
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kTailBytes = kEndRecordBytes + 0xFFFF;  // the record and the longest comment
constexpr std::size_t kPieceBytes = 64u << 10;

// Reads `width` bytes from `at` as an unsigned little-endian number; bytes 0x34 0x12 with width 2
// give 0x1234. The caller keeps at + width within `bytes`.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Reads the file's last kTailBytes, or the whole file when it is shorter; failing to open, size or
// read it is reported as not_a_zip with the path.
Result<std::string, ZipReadFailure> file_tail(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Fault<ZipReadFailure>{ZipReadFailure::not_a_zip, path};
  const std::streamoff size = in.tellg();
  if (size < 0) return Fault<ZipReadFailure>{ZipReadFailure::not_a_zip, path};
  const std::size_t length = std::min(static_cast<std::size_t>(size), kTailBytes);
  std::string tail(length, '\0');
  in.seekg(size - static_cast<std::streamoff>(length));
  if (!in.read(tail.data(), static_cast<std::streamsize>(length)))
    return Fault<ZipReadFailure>{ZipReadFailure::not_a_zip, path};
  return tail;
}

zip_file_t* opened_member(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  std::lock_guard zone(time_conversion_lock());  // its local header's time is converted too
  return zip_fopen_index(archive, index, flags);
}

// The member of `stat` inflated whole by libdeflate: a deflated, unencrypted member of at most
// kMaxWholeMemberBytes, compressed and inflated, that inflates to exactly its declared size and CRC.
// Nothing when it is not such a member; the caller then streams it through libzip, whose reading decides
// what is wrong with it.
std::unique_ptr<char[]> inflated_whole(zip_t* archive, const zip_stat_t& stat) {
  constexpr zip_uint64_t kNeeded = ZIP_STAT_INDEX | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                   ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  // Any unmet condition returns nothing, and the caller then streams the member instead.
  if ((stat.valid & kNeeded) != kNeeded || stat.comp_method != ZIP_CM_DEFLATE ||
      stat.encryption_method != ZIP_EM_NONE || stat.size > kMaxWholeMemberBytes ||
      stat.comp_size > kMaxWholeMemberBytes)
    return nullptr;
  zip_file_t* raw = opened_member(archive, stat.index, ZIP_FL_COMPRESSED);
  if (!raw) return nullptr;
  // At least one byte is allocated so that an empty member still gets memory; the sizes passed on
  // stay the real ones.
  const auto compressed = std::make_unique_for_overwrite<char[]>(std::max<zip_uint64_t>(stat.comp_size, 1));
  const zip_int64_t read = zip_fread(raw, compressed.get(), stat.comp_size);
  zip_fclose(raw);
  // A short read means the compressed bytes are not all there.
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.comp_size) return nullptr;
  auto whole = std::make_unique_for_overwrite<char[]>(std::max<zip_uint64_t>(stat.size, 1));
  const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  // With no output count asked for, libdeflate succeeds only when the data fills exactly stat.size
  // bytes, so a member inflating short or long falls back to streaming.
  if (!decompressor ||
      libdeflate_deflate_decompress(decompressor.get(), compressed.get(), stat.comp_size, whole.get(),
                                    stat.size, nullptr) != LIBDEFLATE_SUCCESS ||
      libdeflate_crc32(0, whole.get(), stat.size) != stat.crc)
    return nullptr;
  return whole;
}

// The message is copied before the error is released; the source is freed here because libzip did
// not take it.
Result<ZipArchive, ZipReadFailure> refused(zip_source_t* source, zip_error_t& error) {
  zip_source_free(source);
  std::string detail = zip_error_strerror(&error);
  zip_error_fini(&error);
  return Fault<ZipReadFailure>{ZipReadFailure::not_a_zip, detail};
}

}  // namespace

// Every end signature in the tail is checked, from the last back, since a comment may hold the
// same bytes; a candidate with fewer than 22 bytes after it is skipped. The entry count sits at
// offset 10 and the directory size at offset 12.
Result<void, ZipReadFailure> check_zip_directory(std::string_view tail) {
  bool found = false;
  for (std::size_t at = tail.rfind(kEndOfDirectory); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : tail.rfind(kEndOfDirectory, at - 1)) {
    if (tail.size() - at < kEndRecordBytes) continue;
    found = true;
    const std::uint32_t entries = little_endian(tail, at + 10, 2);
    const std::uint32_t directory = little_endian(tail, at + 12, 4);
    // An entry count of 0xFFFF or a size of 0xFFFFFFFF marks zip64 as the locator does, so such an
    // archive is too large even without the locator 20 bytes before the record.
    const bool zip64 = entries == 0xFFFF || directory == 0xFFFFFFFF ||
                       (at >= 20 && tail.substr(at - 20, 4) == kZip64Locator);
    if (zip64 || entries > kMaxZipEntries || directory > kMaxZipDirectoryBytes)
      return Fault<ZipReadFailure>{ZipReadFailure::too_large, "central directory"};
  }
  if (!found) return Fault<ZipReadFailure>{ZipReadFailure::not_a_zip, "no end of central directory"};
  return {};
}

bool is_safe_member_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // C:...
  // Segments split on both slash kinds; start <= size also checks the empty segment after a
  // trailing separator. "a/../b" is refused, while "a/..b" is kept.
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

Result<ZipArchive, ZipReadFailure> ZipArchive::open_file(const std::string& path) {
  Result<std::string, ZipReadFailure> tail = file_tail(path);
  if (!tail) return tail.fault();
  // The directory is bounded before libzip parses any of it.
  if (Result<void, ZipReadFailure> bounded = check_zip_directory(*tail); !bounded) return bounded.fault();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
  if (!source) return refused(nullptr, error);
  return opened_from(source, error);
}

Result<ZipArchive, ZipReadFailure> ZipArchive::open_bytes(std::string_view bytes) {
  // The last kTailBytes of the buffer, or all of it when it is shorter.
  if (Result<void, ZipReadFailure> bounded =
          check_zip_directory(bytes.substr(bytes.size() - std::min(bytes.size(), kTailBytes)));
      !bounded)
    return bounded.fault();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) return refused(nullptr, error);
  return opened_from(source, error);
}

Result<ZipArchive, ZipReadFailure> ZipArchive::opened_from(zip_source* source, zip_error& error) {
  zip* archive = nullptr;
  {
    std::lock_guard zone(time_conversion_lock());  // libzip converts the members' times
    // On success the source belongs to the archive; on failure refused() frees it.
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  }
  if (!archive) return refused(source, error);
  zip_error_fini(&error);
  return checked(archive);
}

Result<ZipArchive, ZipReadFailure> ZipArchive::checked(zip* archive) {
  // Wrapped first so that every refusal below discards the archive through the destructor.
  ZipArchive opened(archive);
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  if (entries < 0 || static_cast<std::uint64_t>(entries) > kMaxZipEntries)
    return Fault<ZipReadFailure>{ZipReadFailure::too_large, "entries"};
  for (zip_int64_t i = 0; i < entries; ++i) {
    // Raw names, so that the checks see the bytes as stored, the same form has() and open_member()
    // look up.
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name || !is_safe_member_name(name))
      return Fault<ZipReadFailure>{ZipReadFailure::unsafe_name, name ? name : ""};
  }
  return opened;
}

ZipMember::ZipMember(ZipMember&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      whole_(std::move(other.whole_)),
      name_(std::move(other.name_)),
      declared_(other.declared_),
      inflated_(other.inflated_),
      failed_(other.failed_) {}

ZipMember::~ZipMember() {
  if (file_) zip_fclose(file_);
}

Fault<ZipReadFailure> ZipMember::corrupt() {
  failed_ = true;
  return {ZipReadFailure::corrupt, name_};
}

Result<std::size_t, ZipReadFailure> ZipMember::read(char* out, std::size_t size) {
  if (failed_) return corrupt();
  if (whole_) {
    // A whole member copies what remains of its declared bytes, and returns 0 once all are handed
    // out.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, declared_ - inflated_));
    if (piece > 0) std::memcpy(out, whole_.get() + inflated_, piece);
    inflated_ += piece;
    return piece;
  }
  // One byte more than the header promises is asked for, so that a member inflating past it is seen.
  const std::uint64_t want = std::min<std::uint64_t>(size, declared_ + 1 - inflated_);
  const zip_int64_t got = zip_fread(file_, out, want);
  if (got < 0) return corrupt();
  // The member ending before its declared size is corrupt too.
  if (got == 0) {
    if (inflated_ != declared_) return corrupt();
    return std::size_t{0};
  }
  inflated_ += static_cast<std::uint64_t>(got);
  if (inflated_ > declared_) return corrupt();
  return static_cast<std::size_t>(got);
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept : archive_(std::exchange(other.archive_, nullptr)) {}

ZipArchive::~ZipArchive() {
  if (archive_) zip_discard(archive_);
}

bool ZipArchive::has(const std::string& name) const {
  return zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

Result<ZipMember, ZipReadFailure> ZipArchive::open_member(const std::string& name, std::size_t cap) const {
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return Fault<ZipReadFailure>{ZipReadFailure::missing_member, name};
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE))
    return Fault<ZipReadFailure>{ZipReadFailure::corrupt, name};
  // The cap is checked against the declared size before anything is inflated; reading never goes
  // past that size, so the cap also bounds what is inflated.
  if (stat.size > cap) return Fault<ZipReadFailure>{ZipReadFailure::too_large, name};
  // When the whole-member path gives nothing, the member is opened again and streamed from its
  // first byte.
  if (std::unique_ptr<char[]> whole = inflated_whole(archive_, stat))
    return ZipMember(std::move(whole), name, stat.size);
  zip_file_t* file = opened_member(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return Fault<ZipReadFailure>{ZipReadFailure::corrupt, name};
  return ZipMember(file, name, stat.size);
}

Result<void, ZipReadFailure> ZipArchive::read(const std::string& name, std::size_t cap,
                                              const std::function<bool(std::string_view)>& take) const {
  Result<ZipMember, ZipReadFailure> member = open_member(name, cap);
  if (!member) return member.fault();
  // One 64 KiB buffer is reused for every piece.
  std::string piece(kPieceBytes, '\0');
  for (;;) {
    Result<std::size_t, ZipReadFailure> got = member->read(piece.data(), piece.size());
    if (!got) return got.fault();
    // Both the member's end and take returning false end the read as a success; only a failed read
    // returns a fault.
    if (*got == 0 || !take(std::string_view(piece.data(), *got))) return {};
  }
}

Result<std::string, ZipReadFailure> ZipArchive::read_whole(const std::string& name, std::size_t cap) const {
  std::string bytes;
  // Every piece is appended, so the result grows to the member's full size, which open_member
  // bounds by `cap`.
  Result<void, ZipReadFailure> read_result = read(name, cap, [&](std::string_view piece) {
    bytes += piece;
    return true;
  });
  if (!read_result) return read_result.fault();
  return bytes;
}

}  // namespace yanzhou
