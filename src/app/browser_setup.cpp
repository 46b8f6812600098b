/*
 * Turns YANZHOU_CONNECT_TO into Chromium host resolver rules appended to
 * QTWEBENGINE_CHROMIUM_FLAGS, and on Windows writes the browser emulation registry value.
 */
#include "app/browser_setup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

#include "base/text.h"

namespace yanzhou {

std::string host_resolver_rules(const std::string& connect_to) {
  std::string rules;
  for (std::string_view entry : split_pieces(connect_to, ",")) {
    std::vector<std::string_view> parts = split_pieces(trim_blanks(entry), ":");
    if (parts.size() != 4) continue;
    if (!rules.empty()) rules += ", ";
    rules += "MAP " + std::string(parts[0]) + ":" + std::string(parts[1]) + " " + std::string(parts[2]) +
             ":" + std::string(parts[3]);
  }
  return rules;
}

void prepare_browser_environment() {
  const char* mappings = std::getenv("YANZHOU_CONNECT_TO");
  // An unset or empty variable, or one with no usable entry, leaves the flags as they were.
  if (!mappings || !*mappings) return;
  std::string rules = host_resolver_rules(mappings);
  if (rules.empty()) return;
  // Flags already set are kept, and the rules are appended after them.
  std::string flags =
      std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
  flags += " --host-resolver-rules=\"" + rules + "\"";  // the inner quotes keep the rules one argument
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

void write_browser_emulation_value() {
#ifdef _WIN32
  QSettings emulation(
      "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet "
      "Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
      QSettings::NativeFormat);
  emulation.setValue(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), 11001);
#endif
}

}  // namespace yanzhou
