#include "base/charset.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "base/utf8.h"

namespace yanzhou {
namespace {

constexpr const char* kUtf16 = "UTF-16LE";

bool is_utf16(const char* name) {
  return std::strcmp(name, kUtf16) == 0;
}
bool is_utf8(const char* name) {
  return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

// Decodes into UTF-16LE; an invalid sequence becomes U+FFFD.
bool decode_to_utf16(std::string_view input, const char* from, std::string& utf16) {
  if (is_utf16(from)) {
    utf16.assign(input);
    return true;
  }
  IconvConverter decoder(kUtf16, from);
  if (!decoder.ok()) return false;
  static constexpr char kFffdUtf16[] = {'\xFD', '\xFF'};
  if (is_utf8(from)) {
    // UTF-8 is repaired by maximal invalid parts first, as the other decoders of the program do.
    decoder.run(to_valid_utf8(input), std::string_view(kFffdUtf16, 2), 1, utf16);
  } else {
    // A UTF-16 unit that cannot be decoded (a lone surrogate) is stepped over whole: a single byte would
    // leave every unit after it split across two.
    const bool two_byte_units = strncasecmp(from, "UTF-16", 6) == 0 || strncasecmp(from, "UCS-2", 5) == 0;
    decoder.run(input, std::string_view(kFffdUtf16, 2), two_byte_units ? 2 : 1, utf16);
  }
  return true;
}

}  // namespace

namespace {

// One handle of each conversion is kept open for the program's life: the module iconv loads for it then
// stays loaded, and a converter made per file or per reply never loads and unloads it again (an unload
// inside the loader, beside another thread's load, is also what ThreadSanitizer cannot follow).
void keep_loaded(const char* to, const char* from) {
  static std::mutex lock;
  // Never destroyed: the handles stay reachable to the very end (the leak checker counts them as kept).
  static auto* const kept = new std::map<std::pair<std::string, std::string>, iconv_t>();
  std::lock_guard guard(lock);
  if (auto [at, added] = kept->try_emplace({to, from}); added) at->second = iconv_open(to, from);
}

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
  if (ok()) keep_loaded(to, from);
}

IconvConverter::~IconvConverter() {
  if (ok()) iconv_close(static_cast<iconv_t>(handle_));
}

bool IconvConverter::ok() const {
  return handle_ != reinterpret_cast<void*>(-1);
}

// Runs the whole input through iconv. On an invalid or incomplete sequence it appends `substitute`,
// skips `skip` bytes and goes on: iconv's own //IGNORE does not skip reliably.
void IconvConverter::run(std::string_view input, std::string_view substitute, std::size_t skip,
                         std::string& out) {
  out.clear();
  out.resize(input.size() * 2 + 16);
  char* in_ptr = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  std::size_t used = 0;
  while (in_left > 0) {
    char* out_ptr = out.data() + used;
    std::size_t out_left = out.size() - used;
    std::size_t rc = iconv(static_cast<iconv_t>(handle_), &in_ptr, &in_left, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: substitute and step over the offending bytes.
    if (out.size() - used < substitute.size()) out.resize(out.size() * 2 + substitute.size());
    std::memcpy(out.data() + used, substitute.data(), substitute.size());
    used += substitute.size();
    std::size_t step = std::min(skip, in_left);
    in_ptr += step;
    in_left -= step;
    iconv(static_cast<iconv_t>(handle_), nullptr, nullptr, nullptr, nullptr);  // reset the shift state
  }
  // Flush any shift state of stateful targets.
  for (;;) {
    char* out_ptr = out.data() + used;
    std::size_t out_left = out.size() - used;
    std::size_t rc = iconv(static_cast<iconv_t>(handle_), nullptr, nullptr, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
    out.resize(out.size() * 2);
  }
  out.resize(used);
}

Result<std::string, CharsetFailure> convert_charset(std::string_view input, const char* from,
                                                    const char* to) {
  if (is_utf8(from) && is_utf8(to)) return to_valid_utf8(input);
  std::string utf16;
  if (!decode_to_utf16(input, from, utf16))
    return Fault<CharsetFailure>{CharsetFailure::unknown_charset, from};
  if (is_utf16(to)) return utf16;
  IconvConverter encoder(to, kUtf16);
  if (!encoder.ok()) return Fault<CharsetFailure>{CharsetFailure::unknown_charset, to};
  std::string output;
  encoder.run(utf16, "?", 2, output);  // one '?' per UTF-16 unit the target lacks
  return output;
}

std::size_t gbk_length(std::string_view utf8) {
  // GBK byte length of every UTF-16 unit, worked out once through the converter.
  static const std::array<unsigned char, 0x10000> table = [] {
    std::array<unsigned char, 0x10000> t{};
    IconvConverter encoder(kGbkCharset, kUtf16);
    std::string out;
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
      if (unit < 0x80) {
        t[unit] = 1;
        continue;
      }
      char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
      encoder.run(std::string_view(in, 2), "?", 2, out);
      t[unit] = static_cast<unsigned char>(out.size() ? out.size() : 1);
    }
    return t;
  }();
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80) {
      ++length;
      ++pos;
      continue;
    }
    std::size_t n = utf8_sequence_length(utf8, pos);
    if (n == 0) {  // an invalid part reads as one U+FFFD, which GBK lacks: '?'
      ++length;
      pos += invalid_utf8_run_length(utf8, pos);
      continue;
    }
    if (n == 4) {
      length += 2;  // a surrogate pair: two '?'
    } else {
      unsigned cp = n == 2 ? ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[pos + 1]) & 0x3Fu)
                           : ((lead & 0x0Fu) << 12) |
                                 ((static_cast<unsigned char>(utf8[pos + 1]) & 0x3Fu) << 6) |
                                 (static_cast<unsigned char>(utf8[pos + 2]) & 0x3Fu);
      length += table[cp];
    }
    pos += n;
  }
  return length;
}

}  // namespace yanzhou
