/*
 * Converts each two-byte GB18030 pair once, through one iconv converter, into a flat table that
 * decode() then reads in place of iconv. A pair that does not map to exactly one character keeps
 * length 0, and decode() returns false on it.
 */
#include "base/gb18030_pairs.h"

#include "base/charset.h"
#include "base/utf8.h"

namespace yanzhou {

const Gb18030Pairs& Gb18030Pairs::table() {
  // As a function-local static, it is built on the first call, and the language makes concurrent
  // first calls wait for that one construction.
  static const Gb18030Pairs pairs;
  return pairs;
}

Gb18030Pairs::Gb18030Pairs() : pairs_(kLeads * kTrails) {
  IconvConverter converter("UTF-8", "GB18030");
  if (!converter.ok()) return;  // no table: every text goes to iconv
  std::string out;
  for (unsigned lead = 0; lead < kLeads; ++lead) {
    for (unsigned trail = 0; trail < kTrails; ++trail) {
      const char pair[2] = {static_cast<char>(kFirstLead + lead), static_cast<char>(kFirstTrail + trail)};
      converter.run(std::string_view(pair, 2), kReplacementCharacter, 1, out);
      // One character of up to three bytes made of both bytes; a substitute or two characters is no pair.
      if (out.empty() || out.size() > 3 || out == kReplacementCharacter ||
          utf8_sequence_length(out, 0) != out.size())
        continue;
      // For example, lead 0x82 with trail 0x41 sits at 1 * 191 + 1 = 192.
      Utf8& entry = pairs_[lead * kTrails + trail];
      out.copy(entry.bytes.data(), out.size());
      entry.length = static_cast<unsigned char>(out.size());
    }
  }
}

bool Gb18030Pairs::decode(std::string_view gb18030, std::string& out) const {
  for (std::size_t i = 0; i < gb18030.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gb18030[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      continue;
    }
    // A lead byte that is the text's last byte, or that is 0x80 or 0xFF, leaves the whole text to
    // iconv.
    if (i + 1 == gb18030.size() || lead < kFirstLead || lead >= kFirstLead + kLeads) return false;
    const auto trail = static_cast<unsigned char>(gb18030[i + 1]);
    if (trail < kFirstTrail || trail >= kFirstTrail + kTrails) return false;
    const Utf8& entry = pairs_[(lead - kFirstLead) * kTrails + (trail - kFirstTrail)];
    if (entry.length == 0) return false;
    out.append(entry.bytes.data(), entry.length);
    ++i;
  }
  return true;
}

}  // namespace yanzhou
