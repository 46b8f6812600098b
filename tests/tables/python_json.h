#pragma once
// Runs a reader script of the tests (Python with an independent reader of the file) and parses the JSON
// it prints; the script must end well.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace yanzhou {

inline nlohmann::json python_json(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (!pipe) return {};
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << output;
  return nlohmann::json::parse(output);
}

}  // namespace yanzhou
