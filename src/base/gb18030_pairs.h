#pragma once
// GB18030 text decoded without iconv where it can be: the two-byte characters are converted once through
// iconv into a table, and a text of ASCII and two-byte characters is then decoded by looking them up, with
// the same result iconv gives (the encoding has no state: a text's form is its characters' forms one after
// another). Texts holding anything else (four-byte characters, stray bytes) are left to iconv.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

class Gb18030Pairs {
 public:
  // The table of the program's run, built at the first call (about 24,000 conversions, a few milliseconds).
  static const Gb18030Pairs& table();

  // Appends the UTF-8 form of `gb18030` to `out` and returns true when the text is ASCII and two-byte
  // characters only; otherwise returns false, `out` then holding an unfinished part to be discarded.
  bool decode(std::string_view gb18030, std::string& out) const;

 private:
  Gb18030Pairs();
  static constexpr unsigned kFirstLead = 0x81, kLeads = 0xFE - 0x81 + 1;
  static constexpr unsigned kFirstTrail = 0x40, kTrails = 0xFE - 0x40 + 1;
  struct Utf8 {
    std::array<char, 3> bytes{};
    unsigned char length = 0;  // 0: not a two-byte character
  };
  std::vector<Utf8> pairs_;  // by (lead - kFirstLead) * kTrails + (trail - kFirstTrail)
};

}  // namespace yanzhou
