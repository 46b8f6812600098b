#pragma once
// A throw-away certificate authority and a server certificate signed by it, written as PEM files.

#include <string>
#include <vector>

namespace yanzhou::testing {

struct TestCertificates {
  std::string ca_file;    // the CA certificate
  std::string cert_file;  // the server certificate
  std::string key_file;   // the server key
};

// Writes ca.pem, server.pem and server.key into `dir`; the server certificate names every host of
// `hosts` and the address 127.0.0.1.
TestCertificates make_test_certificates(const std::string& dir, const std::vector<std::string>& hosts,
                                        const std::string& ca_name = "yanzhou test CA");

}  // namespace yanzhou::testing
