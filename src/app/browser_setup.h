#pragma once
// The embedded browser's environment, set before the application starts: the host mappings of
// YANZHOU_CONNECT_TO become Chromium's host resolver rules. The sandbox is never turned off here.

#include <string>

namespace yanzhou {

void prepare_browser_environment();

// Chromium's host resolver rules for YANZHOU_CONNECT_TO entries ("MAP host:port target:port, …").
std::string host_resolver_rules(const std::string& connect_to);

// Windows only: the per-user registry value FEATURE_BROWSER_EMULATION named after the program's file,
// 11001; a Windows build writes it at the first activation, elsewhere this does nothing.
void write_browser_emulation_value();

}  // namespace yanzhou
