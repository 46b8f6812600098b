#pragma once
// Text files as sellers' tools write them: UTF-8 (with or without a byte-order mark) or GB18030/GBK.

#include <string>
#include <string_view>

#include "offline/file_failure.h"

namespace yanzhou {

// The file's bytes, or why they cannot be read.
Result<std::string, FileFailure> read_file_bytes(const std::string& path);

// UTF-8 text of a file's bytes: a UTF-8 byte-order mark is dropped; text that is valid UTF-8 stays as it
// is; anything else is read as GB18030.
std::string decode_text_file(std::string_view bytes);

}  // namespace yanzhou
