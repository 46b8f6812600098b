#pragma once
// Why a file the offline runs read could not be read. The seller's text is made by the run that shows it
// ("导入失败", or the workbook's own text).

#include "base/result.h"

namespace yanzhou {

enum class FileFailure {
  cannot_open,  // the file, or a second handle of it, could not be opened (the detail is the system's text)
  not_a_file,   // the path names no regular file (a folder, a pipe, a device)
  too_large,    // no stretch of memory could be reserved for its bytes (the detail is the system's text)
  cannot_read,  // reading its bytes failed (the detail is the system's text, when the system gave one)
};

}  // namespace yanzhou
