#include "sessions/remote_notice.h"

#include "base/text.h"
#include "jobs/controls/shell.h"
#include "web/codecs.h"
#include "web/fetch_page.h"

namespace yanzhou {
namespace {

// Over HTTPS only: the notice can raise the stop marker, close the program and open a page, so a reply
// that anyone on the way could forge must never count. A host without HTTPS reads as no notice.
std::string fetch_notice(const std::string& host) {
  if (host.empty()) return {};
  FetchPageCall call;
  call.url = "https://" + host + "/1/ruanjian.html";
  return fetch_page(call);
}

void show_contact_panel(WindowModel& window) {
  window.set_visible(controls::shell::kContactPicture, true);
  window.set_visible(controls::shell::kContactCaption, true);
}

}  // namespace

NoticeFields notice_fields(const std::string& notice) {
  return {text_between(notice, "dz=", "&"), text_between(notice, "wx=", "&"),
          text_between(notice, "gx=", "&")};
}

bool run_notice_check(WindowModel& window, JobControl& jobs, const ServiceConfig& config) {
  bool open = true;
  // The first address is the second notice host: it alone can announce an update.
  NoticeFields first = notice_fields(fetch_notice(config.notice_host2));
  if (first.wx == "1") show_contact_panel(window);
  if (first.gx == "1") {
    jobs.raise_stop_marker();
    window.show_message("软件已更新即将跳转");
    // Only a web address goes to the desktop: a text from outside must not open local files or programs.
    if (is_web_address(first.dz)) window.open_address(first.dz);
    window.close_window();
    open = false;
  }
  // The second is read whatever happened to the first.
  NoticeFields second = notice_fields(fetch_notice(config.notice_host));
  if (second.wx == "1") show_contact_panel(window);
  if (second.gx == "1") jobs.raise_stop_marker();
  return open;
}

}  // namespace yanzhou
