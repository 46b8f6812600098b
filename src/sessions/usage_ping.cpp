/*
 * Sends one GET carrying the feature's counter id to the configured counter host; the reply is
 * discarded.
 */
#include "sessions/usage_ping.h"

#include "web/fetch_page.h"

namespace yanzhou {

void usage_ping(const ServiceConfig& config, CounterId id) {
  if (config.counter_host.empty()) return;
  FetchPageCall call;
  call.url = "http://" + config.counter_host + "/count1/count.asp?id=" + ServiceConfig::counter_id(id) +
             "&sx=1&ys=43";
  fetch_page(call);
}

}  // namespace yanzhou
