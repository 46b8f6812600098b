#pragma once
// A local certificate authority and a server certificate signed by it, kept as PEM files in a folder.

#include <string>
#include <vector>

namespace yanzhou::sim {

struct Certificates {
  std::string ca_file;    // the CA certificate, for YANZHOU_CA_FILE
  std::string cert_file;  // the server certificate
  std::string key_file;   // the server key
};

// Writes ca.pem, ca.key, server.pem and server.key into `dir`; the server certificate names every host
// of `hosts` and the address 127.0.0.1.
Certificates make_certificates(const std::string& dir, const std::vector<std::string>& hosts,
                               const std::string& ca_name = "yanzhou-sim local CA");

// Uses the files in `dir` when they are there and the server certificate names every host; otherwise
// issues a new server certificate from the CA in `dir` (making the CA first when it is missing), so a
// CA the user already trusts stays valid.
Certificates load_or_make_certificates(const std::string& dir, const std::vector<std::string>& hosts);

}  // namespace yanzhou::sim
