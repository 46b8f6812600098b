#pragma once
// Cookie texts: name=value pairs separated by ";", the form of a Cookie header value. The program keeps
// no structured jar of its own; these rules move cookies between the browser store, the session texts
// and the requests.

#include <string>
#include <string_view>

namespace yanzhou {

// Folds `fresh` into `stored`: every blank is removed from both (both are rewritten), the pairs of
// `fresh` come first, then those of `stored` whose name (exact case) is not yet there; pairs ending in
// "=deleted" are dropped and exact repeats removed; the pieces are joined by "; ".
void merge_cookies(std::string& stored, std::string& fresh);

// The text with exact repeats of an item removed, the first one kept.
std::string dedupe_items(std::string_view text, std::string_view separator);

// The host of an address in lower case: behind "http://" or "https://", up to the next "/"; without the
// port unless keep_port; only its last two labels when last_two_labels.
std::string host_of_url(std::string_view address, bool last_two_labels = false, bool keep_port = false);

// Folds `fresh` into `stored` for the scripted request path: names compared trimmed and without regard
// to letter case, a fresh pair replacing the stored one in place or else appended; pairs with an empty
// value or ending in "=deleted" dropped; the result ends with ";". Both arguments are rewritten (each
// trimmed and ended with ";"), and the merged text is also returned.
std::string merge_request_cookies(std::string& stored, std::string& fresh);

}  // namespace yanzhou
