/*
 * Creates and reuses a local CA and a server certificate with OpenSSL. make_certificates generates
 * a P-256 CA key, self-signs the CA, writes ca.pem and ca.key, and then issues the server
 * certificate from it. load_or_make_certificates reads the existing files. It rebuilds everything
 * only when the CA or its key cannot be read. It reissues just the server certificate when that
 * certificate is unreadable, not verified by the CA, expired, or missing a requested host. OpenSSL
 * objects sit in unique_ptrs, so the thrown errors still free them.
 */
#include "sim/certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace yanzhou::sim {
namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("key generation failed");
  return key;
}

// The context names the issuer so that extensions such as the authority key identifier can read
// it. X509_add_ext stores a copy, so the local extension is freed.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) throw std::runtime_error("bad certificate extension " + value);
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Version 2 is zero-based, meaning X.509 v3. notBefore is set an hour back to tolerate clock skew,
// and notAfter 825 days ahead (71,280,000 seconds). Callers set the issuer.
Cert new_certificate(EVP_PKEY* key, const std::string& common_name, long serial) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 825);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
  return cert;
}

// Writes a certificate, a key, or both, overwriting the file. Keys are written without encryption.
void write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) throw std::runtime_error("cannot write " + path);
  if (cert) PEM_write_X509(file, cert);
  if (key) PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

// A missing or unparsable file yields null rather than an exception, which the loader treats as
// absent.
Cert read_certificate(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return nullptr;
  Cert cert(PEM_read_X509(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  return cert;
}

Key read_key(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return nullptr;
  Key key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  return key;
}

Certificates files_in(const std::string& dir) {
  return {dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
}

void issue_server_certificate(const std::string& dir, X509* ca, EVP_PKEY* ca_key,
                              const std::vector<std::string>& hosts) {
  Key key = new_key();
  // A serial from the clock keeps re-issued certificates apart.
  Cert cert = new_certificate(key.get(), hosts.empty() ? "localhost" : hosts.front(),
                              static_cast<long>(std::time(nullptr)));
  X509_set_issuer_name(cert.get(), X509_get_subject_name(ca));
  std::string names = "IP:127.0.0.1";
  for (const std::string& host : hosts) names += ",DNS:" + host;
  add_extension(cert.get(), ca, NID_subject_alt_name, names);
  add_extension(cert.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), ca, NID_ext_key_usage, "serverAuth");
  // keyid is taken from the subject key identifier that make_certificates puts on the CA.
  add_extension(cert.get(), ca, NID_authority_key_identifier, "keyid");
  // Signing comes after the names and every extension; any later change would invalidate the
  // signature.
  X509_sign(cert.get(), ca_key, EVP_sha256());
  Certificates files = files_in(dir);
  write_pem(files.cert_file, cert.get(), nullptr);
  write_pem(files.key_file, nullptr, key.get());
}

}  // namespace

Certificates make_certificates(const std::string& dir, const std::vector<std::string>& hosts,
                               const std::string& ca_name) {
  Key ca_key = new_key();
  Cert ca = new_certificate(ca_key.get(), ca_name, 1);
  // A self-signed CA: the issuer is its own subject.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  X509_sign(ca.get(), ca_key.get(), EVP_sha256());
  Certificates files = files_in(dir);
  write_pem(files.ca_file, ca.get(), nullptr);
  write_pem(dir + "/ca.key", nullptr, ca_key.get());
  // Restricts the CA key to the owner's read and write.
  std::filesystem::permissions(dir + "/ca.key",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  issue_server_certificate(dir, ca.get(), ca_key.get(), hosts);
  return files;
}

Certificates load_or_make_certificates(const std::string& dir, const std::vector<std::string>& hosts) {
  Certificates files = files_in(dir);
  Cert ca = read_certificate(files.ca_file);
  Key ca_key = read_key(dir + "/ca.key");
  // If either the CA certificate or its key is unreadable, a new CA replaces the old one along
  // with the server files.
  if (!ca || !ca_key) return make_certificates(dir, hosts);
  Cert server = read_certificate(files.cert_file);
  Key server_key = read_key(files.key_file);
  // && short-circuits, so a null server certificate never reaches the verify or time checks. A
  // positive X509_cmp_current_time means notAfter is still in the future.
  bool usable = server && server_key && X509_verify(server.get(), X509_get0_pubkey(ca.get())) == 1 &&
                X509_cmp_current_time(X509_get0_notAfter(server.get())) > 0;
  for (const std::string& host : hosts) {
    // Every requested host must match the certificate; an empty list skips this check.
    usable = usable && X509_check_host(server.get(), host.c_str(), host.size(), 0, nullptr) == 1;
  }
  // Reissuing keeps the existing CA, so a CA the user already trusts stays valid.
  if (!usable) issue_server_certificate(dir, ca.get(), ca_key.get(), hosts);
  return files;
}

}  // namespace yanzhou::sim
