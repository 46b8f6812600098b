#pragma once
// The embedded browser's environment, set before the application starts: the host mappings of
// YANZHOU_CONNECT_TO become Chromium's host resolver rules. The sandbox is never turned off here.

namespace yanzhou {

void prepare_browser_environment();

}  // namespace yanzhou
