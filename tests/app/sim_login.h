#pragma once
// The seller's login on one of the simulator's login forms, as the page's browser would keep its cookies
// (the test window's store is in memory); the form is then confirmed through the window.

#include <string>

#include "gui_helpers.h"
#include "support/http_client.h"
#include "support/sim_process.h"
#include "web/memory_cookie_store.h"

namespace yanzhou::testing {

inline MemoryCookieStore& log_in_on_simulator(const SimProcess& sim, MainWindow& window,
                                              const std::string& host, const std::string& username = "a") {
  HttpCall log_in;
  log_in.url = "https://" + host + "/login";
  log_in.method = "POST";
  log_in.body = "username=" + username + "&password=b";
  log_in.connect_to = sim.connect_to();
  log_in.ca_file = sim.variable("YANZHOU_CA_FILE");
  auto& cookies = dynamic_cast<MemoryCookieStore&>(window.cookie_store());
  for (const std::string& line : http_call(log_in).all("Set-Cookie"))
    cookies.add_from_header(log_in.url, line);
  return cookies;
}

inline MemoryCookieStore& log_in_on_simulator(const SimProcess& sim, TestWindow& window,
                                              const std::string& host) {
  return log_in_on_simulator(sim, *window, host);
}

}  // namespace yanzhou::testing
