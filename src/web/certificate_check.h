#pragma once
// Whether a server's certificate chain verifies against an extra trusted CA (YANZHOU_CA_FILE) for a host:
// the browser accepts a certificate error only then.

#include <string>
#include <vector>

namespace yanzhou {

// `der_chain` holds the server certificate first, then its intermediates, each DER-encoded.
bool chain_verifies_with_ca(const std::vector<std::string>& der_chain, const std::string& host,
                            const std::string& ca_file);

}  // namespace yanzhou
