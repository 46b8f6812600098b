#pragma once
// The first worksheet of an XML Spreadsheet 2003 file (Excel's "XML 电子表格"): rows and cells by their
// order or their ss:Index, ss:MergeAcross's blank cells, numbers as the cell holds them
// (offline/cell_value_text.h, "Percent" and "0.00%" styles shown as percentages), grown within the
// limits of every workbook.

#include <string_view>

#include "offline/workbook_reader.h"

namespace yanzhou {

// `text` is the file's UTF-8 text (offline/format_sniffer.h decodes it).
SheetResult spreadsheet_xml_sheet(std::string_view text);

}  // namespace yanzhou
