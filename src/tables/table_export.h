#pragma once
// Export of a table as tab-separated text: the titles, then every row, all columns (hidden ones too), each
// field followed by a tab and each line by CR LF (tabs and line breaks inside a field written as spaces,
// formulas kept from running by an apostrophe); written as GB18030.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "tables/result_table.h"

namespace yanzhou {

std::string export_text(ResultTable& table);

enum class ExportFailure {
  cannot_create,  // no temporary file in the target's folder
  cannot_write,   // writing, flushing or replacing the target failed
  too_large,      // the table does not fit the chosen format (the detail says why)
};
// Fills the temporary file (open as `fd`, named `temporary`); a fault stops the export.
using FileFiller = std::function<Result<void, ExportFailure>(int fd, const std::string& temporary)>;
// The temporary file's name (mkstemp fills the X's): short, so that a target name as long as the system
// allows can still be written, and hidden.
inline constexpr std::string_view kTemporaryName = ".yanzhou-XXXXXX";
// Writes `path` through a temporary file in the same folder that then replaces the target, so a failed
// write leaves an existing file whole; the file is flushed to disk before it replaces the target, and the
// folder after it.
Result<void, ExportFailure> replace_file(const std::string& path, const FileFiller& fill);
// Writes all of `bytes` to `fd`; the fault's detail is the system's text.
Result<void, ExportFailure> write_all(int fd, std::string_view bytes);
// Writes `utf8_text` as GB18030 to `path` through a temporary file in the same folder that then replaces
// the target, so a failed write leaves an existing file whole. The fault's detail is the system's text.
Result<void, ExportFailure> write_export_file(const std::string& path, const std::string& utf8_text);
// The seller's message for a failed export.
std::string export_failure_text(const Fault<ExportFailure>& fault);

// GB18030 bytes of a UTF-8 text (identical to GBK for every GBK character); ASCII is copied as it is.
std::string to_gb18030(std::string_view utf8);

}  // namespace yanzhou
