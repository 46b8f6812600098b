/*
 * Writes a zip archive front to back into an open file, one member at a time. begin writes a
 * member's local header with a zero checksum and zero sizes, write deflates bytes into output_ as
 * they come, and end finishes the deflate stream, flushes output_ to the file, then patches the
 * header in place with pwrite. finish writes the central directory from the Member records, adding
 * the zip64 end record and locator when needed. Calls must run begin, write any number of times,
 * end for each member, then finish once. state_ keeps the first fault, so every later call returns
 * it and writes nothing.
 */
#include "tables/zip_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "tables/table_export.h"

namespace yanzhou {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Field = 0x0001;
constexpr std::uint16_t kZip64Version = 45;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, as Excel's own writers
constexpr std::uint32_t kTooBig32 = 0xFFFFFFFF;
constexpr std::size_t kLocalFixedSize = 30;
constexpr std::size_t kLocalZip64Size = 20;  // always reserved: a member's size is known only at its end
// output_ is handed to the file once it holds at least this many bytes; deflate works in
// kDeflateStep slices of output room.
constexpr std::size_t kOutputFlushAt = 1 << 20;
constexpr std::size_t kDeflateStep = 1 << 16;

// Zip fields are little-endian, so the low byte goes first; put32 and put64 follow the same order.
void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}
void put64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}
// Strictly below: 0xFFFFFFFF is itself the marker that sends a reader to the zip64 field, so a
// value equal to it must also go there.
bool fits32(std::uint64_t value) {
  return value < kTooBig32;
}
std::uint32_t field32(std::uint64_t value) {
  return fits32(value) ? static_cast<std::uint32_t>(value) : kTooBig32;
}

}  // namespace

// cannot_write has no fixed text; its detail is the system's message from write_all or strerror.
std::string zip_failure_text(const Fault<ZipFailure>& fault) {
  switch (fault.kind) {
    case ZipFailure::no_deflater:
      return "无法启动压缩";
    case ZipFailure::member_open:
      return "压缩成员未结束";
    case ZipFailure::no_member:
      return "没有打开的压缩成员";
    case ZipFailure::name_too_long:
      return "成员名太长";
    case ZipFailure::deflate:
      return "压缩失败";
    case ZipFailure::cannot_write:
      break;
  }
  return fault.detail;
}

// Negative window bits give raw deflate with no zlib header or checksum, since the zip headers
// carry the CRC. When init fails, ready stays false and the destructor skips deflateEnd.
struct ZipWriter::Deflater {
  z_stream stream{};
  bool ready = false;
  Deflater() {
    ready = deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
};

ZipWriter::ZipWriter(int fd) : fd_(fd), deflater_(std::make_unique<Deflater>()) {
  // The reserve covers a buffer just below the flush mark plus one full deflate step, the most
  // that deflate_into_output appends before it flushes.
  output_.reserve(kOutputFlushAt + kDeflateStep);
  // A constructor cannot return the fault, so it goes into state_, and every later call then
  // returns no_deflater.
  if (!deflater_->ready) fail(ZipFailure::no_deflater);
}

ZipWriter::~ZipWriter() = default;

// Only the first fault is stored; a later fault is dropped and the stored one is returned instead.
Result<void, ZipFailure> ZipWriter::fail(ZipFailure kind, std::string detail) {
  if (state_) state_ = Fault<ZipFailure>{kind, std::move(detail)};
  return state_;
}

Result<void, ZipFailure> ZipWriter::flush_output() {
  if (Result<void, ExportFailure> written = write_all(fd_, output_); !written)
    return fail(ZipFailure::cannot_write, written.fault().detail);
  // written_ grows only after a successful write, so header_at offsets built from it match real
  // file positions.
  written_ += output_.size();
  output_.clear();
  return {};
}

Result<void, ZipFailure> ZipWriter::add(std::string_view name, std::string_view bytes) {
  Result<void, ZipFailure> added = begin(name);
  if (added) added = write(bytes);
  if (added) added = end();
  return added;
}

Result<void, ZipFailure> ZipWriter::begin(std::string_view name) {
  if (!state_) return state_;
  if (open_member_) return fail(ZipFailure::member_open);
  if (name.size() > std::numeric_limits<std::uint16_t>::max()) return fail(ZipFailure::name_too_long);
  Member member;
  member.name = name;
  // The header's place in the file counts the bytes already written plus those still buffered.
  member.header_at = written_ + output_.size();
  put32(output_, kLocalHeader);
  put16(output_, kZip64Version);
  put16(output_, 0);  // flags
  put16(output_, kDeflated);
  put16(output_, 0);  // time
  put16(output_, kDosDate1980);
  put32(output_, 0);  // checksum and sizes: filled in at the member's end
  put32(output_, 0);
  put32(output_, 0);
  put16(output_, static_cast<std::uint16_t>(name.size()));
  // 20 bytes of extra: a 4-byte tag and length, then two 8-byte sizes that end fills in if the
  // member turns out too big.
  put16(output_, kLocalZip64Size);
  output_ += name;
  put16(output_, kZip64Field);
  put16(output_, kLocalZip64Size - 4);
  put64(output_, 0);
  put64(output_, 0);
  members_.push_back(std::move(member));
  open_member_ = true;
  // Each member gets a fresh stream; the previous one was left finished by end's Z_FINISH.
  if (deflateReset(&deflater_->stream) != Z_OK) return fail(ZipFailure::no_deflater);
  return {};
}

Result<void, ZipFailure> ZipWriter::deflate_into_output(std::string_view bytes, bool last) {
  z_stream& stream = deflater_->stream;
  Member& member = members_.back();
  if (!bytes.empty()) {  // (zlib gives 0 for no bytes)
    member.crc = static_cast<std::uint32_t>(
        crc32_z(member.crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  }
  member.size += bytes.size();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  // avail_in starts at zero so the loop feeds input itself, at most uInt's maximum per slice,
  // because avail_in is narrower than size_t on 64-bit systems.
  stream.avail_in = 0;
  std::size_t left = bytes.size();
  for (;;) {
    if (stream.avail_in == 0 && left > 0) {
      const std::size_t step = std::min<std::size_t>(left, std::numeric_limits<uInt>::max());
      stream.avail_in = static_cast<uInt>(step);
      left -= step;
    }
    const std::size_t before = output_.size();
    // The output grows by one step, deflate writes into that tail, and the resize below trims it
    // to the bytes actually made.
    output_.resize(before + kDeflateStep);
    stream.next_out = reinterpret_cast<Bytef*>(output_.data() + before);
    stream.avail_out = kDeflateStep;
    // Z_FINISH is asked for only on end's call and only once every input slice has been handed
    // over.
    const int flush = last && left == 0 ? Z_FINISH : Z_NO_FLUSH;
    const int status = deflate(&stream, flush);
    const std::size_t made = kDeflateStep - stream.avail_out;
    output_.resize(before + made);
    member.packed += made;
    if (status == Z_STREAM_ERROR) return fail(ZipFailure::deflate);
    if (output_.size() >= kOutputFlushAt) {
      if (Result<void, ZipFailure> flushed = flush_output(); !flushed) return flushed;
    }
    // When finishing, the loop stops only at Z_STREAM_END. Otherwise it stops once all input is
    // taken and deflate left output room; a completely filled step may mean more output is
    // pending, so the loop runs again.
    if (flush == Z_FINISH ? status == Z_STREAM_END
                          : (stream.avail_in == 0 && left == 0 && stream.avail_out > 0))
      return {};
  }
}

Result<void, ZipFailure> ZipWriter::write(std::string_view bytes) {
  if (!state_) return state_;
  if (!open_member_) return fail(ZipFailure::no_member);
  if (bytes.empty()) return {};
  return deflate_into_output(bytes, false);
}

Result<void, ZipFailure> ZipWriter::end() {
  if (!state_) return state_;
  if (!open_member_) return fail(ZipFailure::no_member);
  open_member_ = false;
  Result<void, ZipFailure> flushed = deflate_into_output({}, true);
  // The member's bytes must be in the file before pwrite patches its header. pwrite does not move
  // the file offset, so later writes still append.
  if (flushed) flushed = flush_output();
  if (!flushed) return flushed;
  const Member& member = members_.back();
  std::string sizes;
  put32(sizes, member.crc);
  // If either size overflows, both 32-bit fields get the marker and the zip64 field gets the
  // uncompressed size, then the packed size; otherwise the zip64 values stay zero.
  const bool big = !fits32(member.packed) || !fits32(member.size);
  put32(sizes, big ? kTooBig32 : static_cast<std::uint32_t>(member.packed));
  put32(sizes, big ? kTooBig32 : static_cast<std::uint32_t>(member.size));
  std::string zip64_sizes;
  put64(zip64_sizes, big ? member.size : 0);
  put64(zip64_sizes, big ? member.packed : 0);
  const auto patch = [&](const std::string& bytes, std::uint64_t at) {
    return ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at)) ==
           static_cast<ssize_t>(bytes.size());
  };
  // Offset 14 skips the signature, version, flags, method, time and date. The zip64 values sit
  // after the 30 fixed bytes, the name, and the extra's 4-byte tag and length.
  if (!patch(sizes, member.header_at + 14) ||
      !patch(zip64_sizes, member.header_at + kLocalFixedSize + member.name.size() + 4))
    return fail(ZipFailure::cannot_write, std::strerror(errno));
  return {};
}

Result<void, ZipFailure> ZipWriter::finish() {
  if (!state_) return state_;
  if (open_member_) return fail(ZipFailure::member_open);
  // After the last end's flush, output_ is empty, so the directory begins at written_.
  const std::uint64_t directory_at = written_;
  for (const Member& member : members_) {
    std::string extra;
    // The central extra holds only the values that overflow, in the order size, packed size,
    // header offset, matching which 32-bit fields carry the marker.
    if (!fits32(member.size)) put64(extra, member.size);
    if (!fits32(member.packed)) put64(extra, member.packed);
    if (!fits32(member.header_at)) put64(extra, member.header_at);
    put32(output_, kCentralHeader);
    put16(output_, kZip64Version);  // made by
    put16(output_, kZip64Version);  // needed
    put16(output_, 0);
    put16(output_, kDeflated);
    put16(output_, 0);
    put16(output_, kDosDate1980);
    put32(output_, member.crc);
    put32(output_, field32(member.packed));
    put32(output_, field32(member.size));
    put16(output_, static_cast<std::uint16_t>(member.name.size()));
    // The extra's length counts its 4-byte tag and length as well as the values.
    put16(output_, static_cast<std::uint16_t>(extra.empty() ? 0 : extra.size() + 4));
    put16(output_, 0);  // comment
    put16(output_, 0);  // disk
    put16(output_, 0);  // internal attributes
    put32(output_, 0);  // external attributes
    put32(output_, field32(member.header_at));
    output_ += member.name;
    if (!extra.empty()) {
      put16(output_, kZip64Field);
      put16(output_, static_cast<std::uint16_t>(extra.size()));
      output_ += extra;
    }
  }
  const std::uint64_t directory_size = written_ + output_.size() - directory_at;
  const std::uint64_t count = members_.size();
  // A count of 0xFFFF or more needs zip64, because 0xFFFF in the 16-bit count fields is itself the
  // marker.
  const bool zip64 = !fits32(directory_at) || !fits32(directory_size) || count >= 0xFFFF;
  if (zip64) {
    const std::uint64_t record_at = written_ + output_.size();
    put32(output_, kZip64EndOfDirectory);
    // 44 is the record's length after its signature and this field: two versions, two disk
    // numbers, two counts, size and offset.
    put64(output_, 44);
    put16(output_, kZip64Version);
    put16(output_, kZip64Version);
    put32(output_, 0);
    put32(output_, 0);
    put64(output_, count);
    put64(output_, count);
    put64(output_, directory_size);
    put64(output_, directory_at);
    put32(output_, kZip64Locator);
    put32(output_, 0);
    put64(output_, record_at);
    // The archive spans one disk in all.
    put32(output_, 1);
  }
  put32(output_, kEndOfDirectory);
  put16(output_, 0);
  put16(output_, 0);
  put16(output_, zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
  put16(output_, zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
  put32(output_, field32(directory_size));
  put32(output_, field32(directory_at));
  put16(output_, 0);
  // The archive is complete only if this last flush succeeds.
  return flush_output();
}

}  // namespace yanzhou
