#pragma once
// The first table of an HTML page as a sheet: every <tr> a row, every <td> or <th> a cell (colspan
// honoured), tags dropped, entities decoded, blanks at both ends trimmed; refused as too large past the
// limits of every workbook (offline/workbook_reader.h).

#include <string>
#include <string_view>

#include "offline/workbook_reader.h"

namespace yanzhou {

// UTF-8 text of an HTML file: by its meta charset, else UTF-8 when valid, else GB18030.
std::string decode_html(std::string_view bytes);

SheetResult html_table_sheet(std::string_view html);

}  // namespace yanzhou
