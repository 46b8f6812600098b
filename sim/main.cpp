// yanzhou-sim: serves the simulated Taobao services, notice pages and hit counter on 127.0.0.1 over HTTP
// and HTTPS, and prints the program's environment for reaching them.

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "sim/certificates.h"
#include "sim/recording_server.h"
#include "sim/simulator.h"

namespace {

// Printed for any bad or missing option; every option takes a value.
void usage() {
  std::cerr << "usage: yanzhou-sim --http-port P --https-port Q --state-dir DIR [--seed N]\n"
               "                   [--advisor-host H] [--market-host H] [--ad-host H]\n"
               "                   [--notice-host H] [--notice-host2 H] [--counter-host H]\n"
               "                   [--parent-pid PID]  (ends when that process does)\n"
               "Port 0 picks a free port. DIR keeps the local CA and the server certificate.\n";
}

// Accepts only lowercase letters, digits, hyphens and dots, up to 253 characters; an upper-case
// letter or an underscore fails the host.
bool valid_host(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  }
  return true;
}

// Decimal only, with nothing after the digits: "8080" gives 8080, while "80x" and "70000" fail.
bool parse_port(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace yanzhou::sim;
  SimOptions options;
  int http_port = -1, https_port = -1;
  std::string state_dir;
  long parent_pid = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Options come as name/value pairs, so a name in last place with no value after it ends the
    // program with status 2.
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const char* value = argv[++i];
    bool ok = true;
    if (arg == "--http-port") {
      ok = parse_port(value, http_port);
    } else if (arg == "--https-port") {
      ok = parse_port(value, https_port);
    } else if (arg == "--state-dir") {
      state_dir = value;
    } else if (arg == "--seed") {
      options.seed = std::strtoull(value, nullptr, 10);
    } else if (arg == "--advisor-host") {
      options.hosts.advisor = value;
    } else if (arg == "--market-host") {
      options.hosts.market = value;
    } else if (arg == "--ad-host") {
      options.hosts.ad = value;
    } else if (arg == "--notice-host") {
      options.hosts.notice = value;
    } else if (arg == "--notice-host2") {
      options.hosts.notice2 = value;
    } else if (arg == "--counter-host") {
      options.hosts.counter = value;
    } else if (arg == "--parent-pid") {
      parent_pid = std::strtol(value, nullptr, 10);
    } else {
      // An unknown name is reported together with the value it consumed.
      ok = false;
    }
    if (!ok) {
      std::cerr << "yanzhou-sim: bad option " << arg << " " << value << "\n";
      usage();
      return 2;
    }
  }
  // Both ports and the state directory are required; -1 marks a port not given, while 0 is allowed
  // and means any free port.
  if (http_port < 0 || https_port < 0 || state_dir.empty()) {
    usage();
    return 2;
  }
  // Every configured host must pass, since the hosts go into the certificate and into the printed
  // environment.
  for (const std::string& host : options.hosts.all()) {
    if (!valid_host(host)) {
      std::cerr << "yanzhou-sim: not a host name: " << host << "\n";
      return 2;
    }
  }

  // SIGINT and SIGTERM are taken by the main thread alone, which then stops the servers.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // The mask is set before any thread starts, so both server threads inherit it and only the
  // sigwait below receives the stop signals.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // With SIGPIPE ignored, a write to a peer that hung up fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // A test that crashed must not leave its simulator behind, holding the output the test runner reads.
  if (parent_pid > 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before the death signal was armed, getppid no longer matches and the
    // simulator leaves at once.
    if (getppid() != parent_pid) return 0;
  }

  Certificates certificates;
  try {
    std::filesystem::create_directories(state_dir);
    // canonical needs an existing path, which is why the directories are created first.
    state_dir = std::filesystem::canonical(state_dir).string();
    certificates = load_or_make_certificates(state_dir, options.hosts.all());
  } catch (const std::exception& error) {
    std::cerr << "yanzhou-sim: " << error.what() << "\n";
    return 1;
  }

  Simulator simulator(options);
  RecordingServer http;
  RecordingServer https(certificates.cert_file, certificates.key_file);
  simulator.install(http, false);
  simulator.install(https, true);
  // A port of 0 becomes the port the system picked, and a failed fixed bind yields -1, so
  // afterwards each port is either the real one or -1.
  auto bind = [](RecordingServer& server, int port) {
    return port == 0 ? server.bind_to_any_port("127.0.0.1")
                     : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  };
  http_port = bind(http, http_port);
  https_port = bind(https, https_port);
  if (http_port < 0 || https_port < 0) {
    std::cerr << "yanzhou-sim: cannot listen on the given ports\n";
    return 1;
  }
  std::thread http_thread([&] { http.listen_after_bind(); });
  std::thread https_thread([&] { https.listen_after_bind(); });
  // Ready only once both accept loops run: a stop before that would be lost.
  while (!http.is_running() || !https.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const SimHosts& hosts = options.hosts;
  std::string connect_to;
  for (const std::string& host : hosts.all()) {
    for (auto [port, target] : {std::pair{80, http_port}, std::pair{443, https_port}}) {
      if (!connect_to.empty()) connect_to += ",";
      connect_to += host + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(target);
    }
  }
  // The environment goes to standard output as NAME=value lines, only after both servers accept
  // connections.
  std::printf(
      "YANZHOU_ADVISOR_HOST=%s\nYANZHOU_MARKET_HOST=%s\nYANZHOU_AD_HOST=%s\nYANZHOU_NOTICE_HOST=%s\n"
      "YANZHOU_NOTICE_HOST2=%s\nYANZHOU_COUNTER_HOST=%s\nYANZHOU_CONNECT_TO=%s\nYANZHOU_CA_FILE=%s\n",
      hosts.advisor.c_str(), hosts.market.c_str(), hosts.ad.c_str(), hosts.notice.c_str(),
      hosts.notice2.c_str(), hosts.counter.c_str(), connect_to.c_str(), certificates.ca_file.c_str());
  // Flushed at once, since standard output may be a pipe whose reader waits on it while the
  // simulator keeps running.
  std::fflush(stdout);

  int received = 0;
  // Blocks until SIGINT or SIGTERM arrives, including the SIGTERM sent when the parent process
  // dies.
  sigwait(&stop_signals, &received);
  // stop ends both accept loops, so the joins below return.
  http.stop();
  https.stop();
  http_thread.join();
  https_thread.join();
  return 0;
}
