#include "web/certificate_check.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

#include "sim/certificates.h"
#include "support/temp_path.h"

namespace yanzhou {
namespace {

std::string der_of(const std::string& pem_file) {
  FILE* file = std::fopen(pem_file.c_str(), "r");
  X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  unsigned char* bytes = nullptr;
  int length = i2d_X509(certificate, &bytes);
  std::string der(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(length));
  OPENSSL_free(bytes);
  X509_free(certificate);
  return der;
}

TEST(CertificateCheck, AcceptsOnlyAChainOfTheExtraCaForItsHost) {
  std::string dir = testing::temp_path("yanzhou-cert-check").string();
  std::filesystem::create_directories(dir + "/other");
  sim::Certificates ours = sim::make_certificates(dir, {"sycm.sim.test"});
  sim::Certificates theirs = sim::make_certificates(dir + "/other", {"sycm.sim.test"}, "someone else");
  const std::vector<std::string> chain = {der_of(ours.cert_file)};
  EXPECT_TRUE(chain_verifies_with_ca(chain, "sycm.sim.test", ours.ca_file));
  EXPECT_FALSE(chain_verifies_with_ca(chain, "evil.test", ours.ca_file));        // another name
  EXPECT_FALSE(chain_verifies_with_ca(chain, "sycm.sim.test", theirs.ca_file));  // another CA
  EXPECT_FALSE(chain_verifies_with_ca(chain, "sycm.sim.test", ""));              // no CA configured
  EXPECT_FALSE(chain_verifies_with_ca({"not a certificate"}, "sycm.sim.test", ours.ca_file));
  EXPECT_FALSE(chain_verifies_with_ca({}, "sycm.sim.test", ours.ca_file));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace yanzhou
