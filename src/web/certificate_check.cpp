/*
 * Checks a server's DER certificate chain against a store loaded only from the given CA file,
 * requiring the host name to match and the leaf to suit TLS server use. Empty input, an unloadable
 * CA file or any certificate that fails to decode yields false. The unique_ptr deleters free the
 * store, the context and the chain with its certificates on every return.
 */
#include "web/certificate_check.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace yanzhou {
namespace {

struct StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct ContextDeleter {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct StackDeleter {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

}  // namespace

bool chain_verifies_with_ca(const std::vector<std::string>& der_chain, const std::string& host,
                            const std::string& ca_file) {
  if (der_chain.empty() || ca_file.empty() || host.empty()) return false;
  std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
  if (!store || X509_STORE_load_file(store.get(), ca_file.c_str()) != 1) return false;
  std::unique_ptr<STACK_OF(X509), StackDeleter> chain(sk_X509_new_null());
  for (const std::string& der : der_chain) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(der.size()));
    if (!certificate) return false;
    // The stack now owns the certificate, so an early return frees it together with the others.
    sk_X509_push(chain.get(), certificate);
  }
  // The first DER entry is the leaf; the whole stack, leaf included, is given as untrusted
  // intermediates.
  X509* leaf = sk_X509_value(chain.get(), 0);
  std::unique_ptr<X509_STORE_CTX, ContextDeleter> context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf, chain.get()) != 1) return false;
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size());  // the name must match too
  X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
  // Only a path from the leaf up to a CA in the file, with the host and purpose checks passing,
  // returns 1.
  return X509_verify_cert(context.get()) == 1;
}

}  // namespace yanzhou
