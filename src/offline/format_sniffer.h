#pragma once
// A workbook's format told from its first bytes, whatever its name says, and the UTF-8 text of the text
// formats: UTF-16 by its byte-order mark, UTF-8 with or without one, else GB18030 (GBK's superset).

#include <cstddef>
#include <string>
#include <string_view>

namespace yanzhou {

enum class WorkbookFormat {
  biff,             // an OLE2 compound file: a real .xls
  xlsx,             // a zip archive: Office Open XML
  html,             // an HTML page holding a table
  spreadsheet_xml,  // Excel's XML Spreadsheet 2003
  tab_text,         // text: a row per line, a cell per tab (an empty file too)
  unknown,          // binary bytes of no format above
};

// How many first bytes the sniffer looks at.
inline constexpr std::size_t kSniffBytes = 64u << 10;

WorkbookFormat sniff_workbook_format(std::string_view head);

// The UTF-8 text of a workbook of a text format. An HTML page's meta charset and an XML declaration's
// encoding are honoured when the bytes are neither UTF-16 nor UTF-8.
std::string decode_workbook_text(std::string_view bytes, WorkbookFormat format);

}  // namespace yanzhou
