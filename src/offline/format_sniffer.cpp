/*
 * Tells a workbook's format from its first bytes and decodes the text formats to UTF-8.
 * sniff_workbook_format first checks the binary signatures, then decodes a UTF-16 head by its
 * byte-order mark, drops a UTF-8 mark and rejects a head holding stray control bytes. It then
 * reads the lowercased opening markup to choose SpreadsheetML, HTML or tab text.
 * decode_workbook_text converts UTF-16 itself and hands HTML to decode_html, XML to decode_xml and
 * the rest to decode_text_file.
 */
#include "offline/format_sniffer.h"

#include "base/charset.h"
#include "base/text.h"
#include "base/utf8.h"
#include "offline/html_table.h"
#include "offline/text_file.h"

namespace yanzhou {
namespace {

constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipMember = "PK\x03\x04";
constexpr std::string_view kEmptyZip = "PK\x05\x06";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The UTF-16 charset a byte-order mark names, or nullptr.
const char* utf16_charset(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  return nullptr;
}

std::string from_utf16(std::string_view bytes, const char* charset) {
  // Drops the two mark bytes, and the mask keeps an even count so a cut last unit is dropped: 7
  // bytes after the mark convert as 6. A failed conversion gives an empty string.
  bytes.remove_prefix(2);
  Result<std::string, CharsetFailure> text =
      convert_charset(bytes.substr(0, bytes.size() & ~std::size_t{1}), charset, "UTF-8");
  return text ? std::move(*text) : std::string();
}

// Text has no control characters but white space, form feeds and the old end-of-file mark.
bool reads_as_text(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The bytes below 0x20 that are allowed are tab, line feed, carriage return, form feed,
    // vertical tab and 0x1A; any other such byte makes the head binary.
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && byte != 0x1A)
      return false;
  }
  return true;
}

bool looks_like_html(std::string_view head) {
  return head.find("<table") != std::string::npos || head.find("<html") != std::string::npos ||
         head.find("<!doctype") != std::string::npos || head.find("<meta") != std::string::npos ||
         head.find("<?xml") != std::string::npos || head.find("<tr") != std::string::npos;
}

bool looks_like_spreadsheet_xml(std::string_view head) {
  return head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos &&
         (head.find("<workbook") != std::string::npos || head.find(":workbook") != std::string::npos);
}

// The encoding an XML declaration names, or "".
std::string declared_encoding(std::string_view text) {
  if (!text.starts_with("<?xml")) return {};
  // Without "?>" the declaration runs to the end of the text.
  const std::string_view declaration = text.substr(0, text.find("?>"));
  const std::size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return {};
  const std::size_t open = declaration.find_first_of("\"'", name);
  if (open == std::string_view::npos) return {};
  // The value ends at the same quote it opened with, so encoding='gbk' gives "gbk" even if a
  // double quote stands inside.
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(declaration.substr(open + 1, close - open - 1));
}

std::string decode_xml(std::string_view bytes) {
  const std::string encoding = ascii_lowercase(declared_encoding(bytes));
  // The declared encoding is used only when there is no UTF-8 mark, an encoding other than UTF-8
  // is named, and the bytes are not valid UTF-8. The GBK family is read as GB18030, and a failed
  // conversion falls back to decode_text_file.
  if (!bytes.starts_with(kUtf8Mark) && !encoding.empty() && encoding != "utf-8" && !is_valid_utf8(bytes)) {
    const bool gbk =
        encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030" || encoding == "cp936";
    if (Result<std::string, CharsetFailure> text =
            convert_charset(bytes, gbk ? "GB18030" : encoding.c_str(), "UTF-8"))
      return std::move(*text);
  }
  return decode_text_file(bytes);
}

}  // namespace

WorkbookFormat sniff_workbook_format(std::string_view head) {
  if (head.starts_with(kCompoundFile)) return WorkbookFormat::biff;
  if (head.starts_with(kZipMember) || head.starts_with(kEmptyZip)) return WorkbookFormat::xlsx;
  std::string decoded;
  if (const char* charset = utf16_charset(head)) {
    decoded = from_utf16(head, charset);
    head = decoded;
  }
  if (head.starts_with(kUtf8Mark)) head.remove_prefix(kUtf8Mark.size());
  // An empty head, or a UTF-16 head whose conversion failed and left it empty, passes this test
  // and becomes tab_text below.
  if (!reads_as_text(head)) return WorkbookFormat::unknown;
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<') return WorkbookFormat::tab_text;
  // Only 2048 bytes from the first '<' are lowercased. SpreadsheetML is tested before HTML because
  // its "<?xml" opening also matches looks_like_html, which reads only the first 512 of those
  // bytes.
  const std::string lower = ascii_lowercase(head.substr(first, 2048));
  if (looks_like_spreadsheet_xml(lower)) return WorkbookFormat::spreadsheet_xml;
  if (looks_like_html(lower.substr(0, 512))) return WorkbookFormat::html;
  return WorkbookFormat::tab_text;
}

std::string decode_workbook_text(std::string_view bytes, WorkbookFormat format) {
  // A byte-order mark takes precedence over the sniffed format, and the converted text is still
  // passed through to_valid_utf8.
  if (const char* charset = utf16_charset(bytes)) return to_valid_utf8(from_utf16(bytes, charset));
  switch (format) {
    case WorkbookFormat::html:
      return decode_html(bytes);
    case WorkbookFormat::spreadsheet_xml:
      return decode_xml(bytes);
    default:
      return decode_text_file(bytes);
  }
}

}  // namespace yanzhou
