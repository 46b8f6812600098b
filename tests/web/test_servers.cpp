/*
 * Runs three cpp-httplib servers on loopback, each on its own thread with the same routes: plain
 * HTTP, HTTPS with a test CA, and HTTPS whose certificate comes from a different CA. The
 * constructor also installs process-wide transport settings that map the test host names and ports
 * to these servers and trust the test CA. The /sink route records requests under a mutex;
 * received() returns a copy of that record and clear_received() empties it. The destructor stops
 * the servers, joins their threads, resets the transport settings and deletes the temporary
 * folder.
 */
#include "test_servers.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "web/transport_settings.h"

namespace yanzhou::testing {
namespace {

// Joins every Cookie header value with " | ", so a request with several Cookie lines shows each
// one; the result is empty when there are none.
std::string cookie_header(const httplib::Request& request) {
  std::string all;
  auto range = request.headers.equal_range("Cookie");
  for (auto it = range.first; it != range.second; ++it) {
    if (!all.empty()) all += " | ";
    all += it->second;
  }
  return all;
}

}  // namespace

TestServers::TestServers() {
  std::string pattern = (std::filesystem::temp_directory_path() / "yanzhou-web-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, leaving the real folder name in pattern.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
  dir_ = pattern;
  // One certificate set covers the four test hosts; its CA file is trusted below.
  certificates_ = sim::make_certificates(dir_, {"shop.test", "sub.shop.test", "side.shop.test", "evil.test"});
  std::filesystem::create_directory(dir_ + "/foreign");
  // A certificate for shop.test from another CA, which the client, trusting only the test CA,
  // refuses.
  foreign_certificates_ = sim::make_certificates(dir_ + "/foreign", {"shop.test"}, "someone else's CA");

  http_ = std::make_unique<httplib::Server>();
  https_ =
      std::make_unique<httplib::SSLServer>(certificates_.cert_file.c_str(), certificates_.key_file.c_str());
  foreign_ = std::make_unique<httplib::SSLServer>(foreign_certificates_.cert_file.c_str(),
                                                  foreign_certificates_.key_file.c_str());
  add_routes(*http_);
  add_routes(*https_);
  add_routes(*foreign_);
  // Binding picks free loopback ports before listening, so the ports are known when the mappings
  // below are built.
  http_port_ = http_->bind_to_any_port("127.0.0.1");
  https_port_ = https_->bind_to_any_port("127.0.0.1");
  foreign_port_ = foreign_->bind_to_any_port("127.0.0.1");
  http_thread_ = std::thread([this] { http_->listen_after_bind(); });
  https_thread_ = std::thread([this] { https_->listen_after_bind(); });
  foreign_thread_ = std::thread([this] { foreign_->listen_after_bind(); });
  // A stop before the accept loops run would be lost.
  while (!http_->is_running() || !https_->is_running() || !foreign_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  TransportSettings settings;
  for (const char* host : {"shop.test", "sub.shop.test", "evil.test"}) {
    settings.connect_to.push_back(std::string(host) + ":80:127.0.0.1:" + std::to_string(http_port_));
    settings.connect_to.push_back(std::string(host) + ":443:127.0.0.1:" + std::to_string(https_port_));
  }
  settings.connect_to.push_back("side.shop.test:80:127.0.0.1:" + std::to_string(http_port_));
  settings.connect_to.push_back("shop.test:8443:127.0.0.1:" + std::to_string(https_port_));
  settings.connect_to.push_back("foreign.test:443:127.0.0.1:" + std::to_string(foreign_port_));
  settings.ca_file = certificates_.ca_file;
  set_transport_settings(settings);
}

TestServers::~TestServers() {
  // Stopping each server ends its listen loop; without that, the joins would never return.
  http_->stop();
  https_->stop();
  foreign_->stop();
  http_thread_.join();
  https_thread_.join();
  foreign_thread_.join();
  // Resetting the settings stops later code from reaching the removed servers and certificates.
  set_transport_settings({});
  std::filesystem::remove_all(dir_);
}

std::vector<ReceivedRequest> TestServers::received() const {
  // Handlers run on the server threads, so reads and writes of received_ share this mutex.
  std::lock_guard lock(received_mutex_);
  return received_;
}

void TestServers::clear_received() {
  std::lock_guard lock(received_mutex_);
  received_.clear();
}

void TestServers::add_routes(httplib::Server& server) {
  // A redirect with the status and target the query names, for GET and POST alike.
  auto redirect = [](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("to"),
                          std::atoi(request.get_param_value("status").c_str()));
  };
  server.Get("/redirect", redirect);
  server.Post("/redirect", redirect);
  auto record = [this](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(received_mutex_);
      received_.push_back(
          {request.get_header_value("Host"), request.method, request.body, cookie_header(request)});
    }
    // The reply is the method and the body, for example "GET " for a GET without a body.
    response.set_content(request.method + " " + request.body, "text/plain");
  };
  server.Get("/sink", record);
  server.Post("/sink", record);
  // Sets each cookie the query names ("c", in order), under any path ending in /set.
  server.Get(R"(/(?:[a-z]+/)*set)", [](const httplib::Request& request, httplib::Response& response) {
    for (std::size_t i = 0; i < request.get_param_value_count("c"); ++i)
      response.set_header("Set-Cookie", request.get_param_value("c", i));
    response.set_content("ok", "text/plain");
  });

  server.Get("/cookies", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(cookie_header(request), "text/plain");
  });
  server.Get("/login", [](const httplib::Request&, httplib::Response& response) {
    // The header name is lowercase here, unlike the next line.
    response.set_header("set-cookie", "sid=abc; Path=/; HttpOnly");
    response.set_header("Set-Cookie", "lang=zh");
    response.set_content("ok", "text/plain");
  });
  server.Get("/logout", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "sid=deleted; Path=/");
    response.set_content("bye", "text/plain");
  });
  server.Get("/hop", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "hop=1; Path=/");
    response.set_redirect("/cookies");
  });
  server.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://sub.shop.test/cookies");
  });
  // A redirect to another site whose query holds this site's address, and the pages of that other site.
  server.Get("/leak", [](const httplib::Request&, httplib::Response& response) {
    // The target's query holds this site's addresses, so only the host decides where cookies may
    // go.
    response.set_redirect("http://evil.test/secrets?u=http://shop.test/&v=https://shop.test:443/");
  });
  server.Get("/secrets", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(
        "cookie=[" + cookie_header(request) + "] auth=[" + request.get_header_value("Authorization") + "]",
        "text/plain");
  });
  server.Get("/to-evil", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://evil.test/plant");
  });
  server.Get("/plant", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "planted=1; Path=/");
    // The second cookie claims a Domain that evil.test does not belong to.
    response.set_header("Set-Cookie", "sid=evil; Domain=shop.test; Path=/");
    response.set_content("ok", "text/plain");
  });
  server.Get("/to-sub", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://sub.shop.test/site-cookie");
  });
  server.Get("/site-cookie", [](const httplib::Request&, httplib::Response& response) {
    // One cookie for the whole domain and one for the answering host only.
    response.set_header("Set-Cookie", "site=1; Domain=.shop.test; Path=/");
    response.set_header("Set-Cookie", "only_sub=1; Path=/");
    response.set_content("ok", "text/plain");
  });
  // One byte every 100 ms for a minute: never idle long enough for a phase time-out.
  server.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
    // offset counts the bytes written so far, so 600 one-byte writes, 100 ms apart, last about 60
    // seconds. A failed write ends the stream early.
    response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= 600) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return sink.write("x", 1);
    });
  });
  server.Post("/form", [](const httplib::Request& request, httplib::Response& response) {
    // Echoes method, body and Content-Type, so callers can check the form and its encoding.
    response.set_content(request.method + " " + request.body + " " + request.get_header_value("Content-Type"),
                         "text/plain");
  });
  server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("nothing here", "text/plain");
  });
  server.Get("/utf8-page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><head><meta charset=\"utf-8\"></head><body>连衣裙</body></html>",
                         "text/html");
  });
  server.Get("/gbk-page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
        "<body>\xC1\xAC\xD2\xC2\xC8\xB9</body></html>",
        "text/html");
  });
  server.Get("/json", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{\"keyword\":\"\xE8\xBF\x9E\\u8863\"}", "application/json");
  });
  server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
    // Three seconds, longer than the 1-second timeout the failure test uses.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    response.set_content("late", "text/plain");
  });
  server.Get("/big", [](const httplib::Request& request, httplib::Response& response) {
    // mb is shifted left by 20, so mb=2 gives 2097152 bytes of 'x'; a missing or non-numeric value
    // gives an empty body.
    std::size_t megabytes = std::strtoul(request.get_param_value("mb").c_str(), nullptr, 10);
    response.set_content(std::string(megabytes << 20, 'x'), "text/plain");
  });
}

}  // namespace yanzhou::testing
