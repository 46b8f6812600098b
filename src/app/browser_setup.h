#pragma once
// The embedded browser's environment, set before the application starts: the host mappings of
// YANZHOU_CONNECT_TO become Chromium's host resolver rules. The sandbox is never turned off here.

#include <string>

namespace yanzhou {

void prepare_browser_environment();

// Chromium's host resolver rules for YANZHOU_CONNECT_TO entries ("MAP host:port target:port, …").
std::string host_resolver_rules(const std::string& connect_to);

// Windows only: the registry value that picks the newest engine for the original platform's embedded
// browser control; kept for a Windows build, nothing elsewhere.
void write_browser_emulation_value();

}  // namespace yanzhou
