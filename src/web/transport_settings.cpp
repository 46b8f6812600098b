#include "web/transport_settings.h"

#include <cstdlib>
#include <mutex>

#include "base/text.h"

namespace yanzhou {
namespace {

std::mutex settings_mutex;

TransportSettings& current() {
  static TransportSettings settings = transport_settings_from_environment();
  return settings;
}

}  // namespace

TransportSettings transport_settings_from_environment() {
  TransportSettings settings;
  if (const char* mapping = std::getenv("YANZHOU_CONNECT_TO")) {
    for (std::string_view entry : split_pieces(mapping, ",")) {
      std::string_view trimmed = trim_blanks(entry);
      if (!trimmed.empty()) settings.connect_to.emplace_back(trimmed);
    }
  }
  if (const char* ca = std::getenv("YANZHOU_CA_FILE")) settings.ca_file = ca;
  return settings;
}

TransportSettings transport_settings() {
  std::lock_guard lock(settings_mutex);
  return current();
}

void set_transport_settings(TransportSettings settings) {
  std::lock_guard lock(settings_mutex);
  current() = std::move(settings);
}

}  // namespace yanzhou
