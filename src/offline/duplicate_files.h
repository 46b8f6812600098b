#pragma once
// Files of a folder that hold the same bytes (a report downloaded twice, a copy): told apart by the
// SHA-256 of their content, so that a report is merged once whatever it is named.

#include <array>
#include <string>
#include <vector>

#include "offline/file_failure.h"

namespace yanzhou {

using ContentHash = std::array<unsigned char, 32>;

// The SHA-256 of the file's bytes, read a piece at a time.
Result<ContentHash, FileFailure> file_content_hash(const std::string& path);

struct DistinctFiles {
  std::vector<std::string> kept;        // the first file of every content, in the given order
  std::vector<std::string> duplicates;  // the later ones, in the given order
};

// A file that cannot be read here is kept: its reading names it unreadable.
DistinctFiles distinct_files(const std::vector<std::string>& files);

}  // namespace yanzhou
