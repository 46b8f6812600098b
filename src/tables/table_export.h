#pragma once
// Export of a table as tab-separated text: the titles, then every row, all columns (hidden ones too), each
// field followed by a tab and each line by CR LF; written as GB18030.

#include <string>

#include "tables/result_table.h"

namespace yanzhou {

std::string export_text(ResultTable& table);

// Writes `utf8_text` as GB18030 to `path` through a temporary file in the same folder that then replaces
// the target, so a failed write leaves an existing file whole. Returns an empty text on success, else
// what went wrong.
std::string write_export_file(const std::string& path, const std::string& utf8_text);

// GB18030 bytes of a UTF-8 text (identical to GBK for every GBK character); ASCII is copied as it is.
std::string to_gb18030(std::string_view utf8);

}  // namespace yanzhou
