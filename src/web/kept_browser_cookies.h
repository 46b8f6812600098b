#pragma once
// The cookies a store's browser profile kept on disk (its "Cookies" SQLite file), read before the browser
// opens it, so that the program's own requests carry a kept login at once: the embedded browser restores
// them for its pages but reports none of them through its cookie store. Read-only; a cookie the browser
// encrypted, one expired, and a file of an unknown layout give nothing.

#include <string>
#include <vector>

#include "web/memory_cookie_store.h"

namespace yanzhou {

std::vector<StoredCookie> read_kept_browser_cookies(const std::string& cookie_file);

}  // namespace yanzhou
