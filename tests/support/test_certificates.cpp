#include "support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace yanzhou::testing {
namespace {

EVP_PKEY* new_key() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("key generation failed");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  // With the issuer set, "keyid" for the authority key identifier reads the issuer's subject key
  // identifier. The CA gets that identifier before the server certificate is built.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) throw std::runtime_error("bad extension " + value);
  // The certificate keeps its own copy, so the extension is freed here.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

X509* new_certificate(EVP_PKEY* key, const std::string& common_name, long serial) {
  X509* cert = X509_new();
  // Version value 2 means X.509 v3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago, so a peer clock slightly behind still accepts it, until one year
  // ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                             -1, -1, 0);
  return cert;
}

void write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) throw std::runtime_error("cannot write " + path);
  if (cert) PEM_write_X509(file, cert);
  if (key) PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

}  // namespace

TestCertificates make_test_certificates(const std::string& dir, const std::vector<std::string>& hosts,
                                        const std::string& ca_name) {
  EVP_PKEY* ca_key = new_key();
  X509* ca = new_certificate(ca_key, ca_name, 1);
  // Issuer equals subject: the CA is self-signed.
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  add_extension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(ca, ca, NID_subject_key_identifier, "hash");
  X509_sign(ca, ca_key, EVP_sha256());

  EVP_PKEY* key = new_key();
  X509* cert = new_certificate(key, hosts.empty() ? "localhost" : hosts.front(), 2);
  X509_set_issuer_name(cert, X509_get_subject_name(ca));
  std::string names = "IP:127.0.0.1";
  for (const std::string& host : hosts) names += ",DNS:" + host;
  add_extension(cert, ca, NID_subject_alt_name, names);
  add_extension(cert, ca, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert, ca, NID_ext_key_usage, "serverAuth");
  add_extension(cert, ca, NID_authority_key_identifier, "keyid");
  // Signed with the CA key, so trusting ca.pem is enough to verify it.
  X509_sign(cert, ca_key, EVP_sha256());

  TestCertificates files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
  write_pem(files.ca_file, ca, nullptr);
  write_pem(files.cert_file, cert, nullptr);
  // The private key is written without encryption.
  write_pem(files.key_file, nullptr, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  X509_free(ca);
  EVP_PKEY_free(ca_key);
  return files;
}

}  // namespace yanzhou::testing
