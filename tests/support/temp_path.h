#pragma once
// A path in the system's temporary folder named for this process: two test runs at once (two build
// trees, or ctest's parallel jobs) never write the same file.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace yanzhou::testing {

// `name` with "-<process id>" put before its extension ("a.zip" → "a-1234.zip").
inline std::filesystem::path temp_path(const std::string& name) {
  const std::filesystem::path given(name);
  return std::filesystem::temp_directory_path() /
         (given.stem().string() + "-" + std::to_string(::getpid()) + given.extension().string());
}

}  // namespace yanzhou::testing
