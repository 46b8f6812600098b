#include "app/browser_setup.h"

#include <cstdlib>
#include <string>

#include "base/text.h"

namespace yanzhou {

void prepare_browser_environment() {
  const char* mappings = std::getenv("YANZHOU_CONNECT_TO");
  if (!mappings || !*mappings) return;
  // HOST:PORT:CONNECT_HOST:CONNECT_PORT becomes MAP HOST:PORT CONNECT_HOST:CONNECT_PORT.
  std::string rules;
  for (std::string_view entry : split_pieces(mappings, ",")) {
    std::vector<std::string_view> parts = split_pieces(trim_blanks(entry), ":");
    if (parts.size() != 4) continue;
    if (!rules.empty()) rules += ", ";
    rules += "MAP " + std::string(parts[0]) + ":" + std::string(parts[1]) + " " + std::string(parts[2]) +
             ":" + std::string(parts[3]);
  }
  if (rules.empty()) return;
  std::string flags =
      std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
  flags += " --host-resolver-rules=\"" + rules + "\"";
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

}  // namespace yanzhou
