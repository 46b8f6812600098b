#pragma once
// What the collector tests share: one simulator for the suite with the transport pointed at it, a fresh
// simulator state for every test, the window, jobs and stores a collector uses, the seller's login on a
// login form of the simulator, and the requests it received since a mark.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "collectors/market_collector.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "support/http_client.h"
#include "support/sim_client.h"
#include "support/sim_process.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou::testing {

class CollectorSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimProcess(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    set_transport_settings({sim_->connect_to(), sim_->variable("YANZHOU_CA_FILE")});
    client_ = std::make_unique<SimClient>(*sim_);
    client_->reset();
    config_.pause_scale = 0;
  }
  void TearDown() override {
    jobs_.shut_down(std::chrono::seconds(5));
    set_transport_settings({});
  }

  // The seller's login on the form of `host`, as the browser keeps its cookies.
  void log_in_on_form(const std::string& host) {
    const std::string url = "https://" + host + "/login";
    for (const std::string& line : send_form(url, "username=seller&password=secret").all("Set-Cookie"))
      browser_.add_from_header(url, line);
  }

  // The seller passes the slider check on the simulator's check page of `host` (its form sent).
  void pass_check_on(const std::string& host) { send_form("https://" + host + "/punish", "passed=1"); }

  // A form POSTed to the simulator as a browser page sends it.
  HttpReply send_form(const std::string& url, const std::string& body) {
    HttpCall form;
    form.url = url;
    form.method = "POST";
    form.body = body;
    form.connect_to = sim_->connect_to();
    form.ca_file = sim_->variable("YANZHOU_CA_FILE");
    return http_call(form);
  }

  // Marks the simulator's log: requests() sees only what comes after.
  void mark() {
    const nlohmann::json log = client_->log();
    mark_ = log["requests"].empty() ? 0 : log["requests"].back()["sequence"].get<long>();
  }
  // The requests of a path since the last mark.
  std::vector<nlohmann::json> requests(const std::string& path) {
    std::vector<nlohmann::json> found;
    const nlohmann::json log = client_->log();
    for (const auto& entry : log["requests"])
      if (entry["path"] == path && entry["sequence"].get<long>() > mark_) found.push_back(entry);
    return found;
  }

  static inline SimProcess* sim_ = nullptr;
  std::unique_ptr<SimClient> client_;
  ServiceConfig config_;
  MemoryCookieStore browser_;
  SessionTexts session_;
  MarketMemory market_memory_;
  MemoryWindow window_;
  JobControl jobs_;
  long mark_ = 0;
};

}  // namespace yanzhou::testing
