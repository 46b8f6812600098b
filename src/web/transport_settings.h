#pragma once
// Settings that apply to every request of both request paths: host mappings and an extra trusted CA.
// Read from YANZHOU_CONNECT_TO and YANZHOU_CA_FILE on first use; tests may replace them.

#include <string>
#include <vector>

namespace yanzhou {

struct TransportSettings {
  // "HOST:PORT:CONNECT_HOST:CONNECT_PORT" entries: requests for HOST:PORT go to CONNECT_HOST:CONNECT_PORT
  // while the name HOST is still the one that is asked for and verified.
  std::vector<std::string> connect_to;
  // A PEM file of certificates trusted in addition to the system's; empty for none.
  std::string ca_file;
};

TransportSettings transport_settings();
void set_transport_settings(TransportSettings settings);
TransportSettings transport_settings_from_environment();

}  // namespace yanzhou
