#pragma once
// The maker's notice, read before the main window is first shown: it may show the contact panel, raise
// the stop marker, or announce an update, open its download page and close the window. With no notice
// host configured nothing is sent and start-up is not delayed.

#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "sessions/service_config.h"

namespace yanzhou {

struct NoticeFields {
  std::string dz, wx, gx;
};

// The three fields of a notice text: each the text behind "dz=", "wx=", "gx=" up to the next "&".
NoticeFields notice_fields(const std::string& notice);

// Runs the check; returns false when the notice closed the window (the program then ends unshown).
bool run_notice_check(WindowModel& window, JobControl& jobs, const ServiceConfig& config);

}  // namespace yanzhou
