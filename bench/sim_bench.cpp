// Throughput of the simulator's market endpoint over loopback: relatedWord.json with 50 records (and
// with 1,000), asked over kept-alive HTTPS connections, one per client thread, and over a new
// connection per request.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "support/http_client.h"
#include "support/sim_process.h"

namespace {

using yanzhou::testing::HttpCall;
using yanzhou::testing::SimProcess;

// Built once and shared by every benchmark: it starts the simulator, logs in, reads the session
// cookie and token, and sets the reply sizes before any request is timed.
struct Setup {
  std::unique_ptr<SimProcess> sim;
  std::vector<std::string> connect_to;
  std::string ca_file, cookie, token;

  Setup() : sim(std::make_unique<SimProcess>()) {
    connect_to = sim->connect_to();
    ca_file = sim->variable("YANZHOU_CA_FILE");
    HttpCall login{
        "https://sycm.sim.test/login", "POST", "username=bench&password=x", {}, connect_to, ca_file};
    // Only the name=value part of each Set-Cookie header is kept, joined with "; ". For example,
    // "a=1; Path=/" and "b=2; HttpOnly" give "a=1; b=2".
    for (const std::string& line : yanzhou::testing::http_call(login).all("Set-Cookie")) {
      if (!cookie.empty()) cookie += "; ";
      cookie += line.substr(0, line.find(';'));
    }
    HttpCall home{
        "https://sycm.sim.test/portal/home.htm", "GET", "", {"Cookie: " + cookie}, connect_to, ca_file};
    std::string page = yanzhou::testing::http_call(home).body;
    // The token is the text from just past the five letters of "Token" up to the next ';' on the
    // home page. The home page is fetched with the login cookie, so this request must come after
    // login.
    std::size_t at = page.find("Token") + 5;
    token = page.substr(at, page.find(';', at) - at);
    // Sets how many records the simulator returns for each keyword (50 and 1000, matching the
    // benchmark names) before any benchmark runs.
    HttpCall config{"http://sycm.sim.test/__sim/config",
                    "POST",
                    R"({"record_counts":{"连衣裙":50,"裙":1000},"log_limit":1000})",
                    {},
                    connect_to,
                    ca_file};
    yanzhou::testing::http_call(config);
  }
};

// A function-local static is initialized once and thread-safely, so concurrent benchmark threads
// share one login.
Setup& setup() {
  static Setup instance;
  return instance;
}

// Adds each chunk's length to the counter passed through CURLOPT_WRITEDATA. Returning the full
// size accepts the data; a smaller return would make libcurl fail the transfer.
size_t discard(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

// With `fresh_connections` every request opens its own TLS connection, as the program's requests do.
void run(benchmark::State& state, const std::string& keyword, bool fresh_connections = false) {
  Setup& s = setup();
  std::string url =
      "https://sycm-mq.sim.test/searchword/relatedWord.json?dateRange=2018-2-22%7C2018-2-28"
      "&dateType=recent7&device=0&keyword=" +
      keyword + "&sycmToken=" + s.token + "&_=1";
  // Each thread runs this function with its own easy handle. The handle keeps its connection
  // between performs unless reuse is forbidden.
  CURL* handle = curl_easy_init();
  curl_slist* mappings = nullptr;
  // CURLOPT_CONNECT_TO sends the simulated host names to where the simulator listens, without any
  // DNS lookup.
  for (const std::string& entry : s.connect_to) mappings = curl_slist_append(mappings, entry.c_str());
  std::string cookie = "Cookie: " + s.cookie;
  curl_slist* headers = curl_slist_append(nullptr, cookie.c_str());
  size_t bytes = 0;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_CONNECT_TO, mappings);
  curl_easy_setopt(handle, CURLOPT_CAINFO, s.ca_file.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bytes);
  // Stops libcurl from using signals, which several threads sharing one process need.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // With reuse forbidden, every perform closes its connection, so the next one pays a new TCP and
  // TLS handshake.
  curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, fresh_connections ? 1L : 0L);
  long failures = 0;
  for (auto _ : state) {
    // Failed transfers are counted instead of ending the run, and are reported as the failures
    // counter.
    if (curl_easy_perform(handle) != CURLE_OK) ++failures;
  }
  state.SetItemsProcessed(state.iterations());
  // The total reply bytes are divided by the iteration count; the max with 1 avoids dividing by
  // zero when nothing ran.
  state.counters["reply_bytes"] =
      static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["failures"] = static_cast<double>(failures);
  // The lists are freed only after the last perform, because libcurl uses them without copying.
  curl_slist_free_all(headers);
  curl_slist_free_all(mappings);
  curl_easy_cleanup(handle);
}

void BM_RelatedWord50(benchmark::State& state) {
  run(state, "%E8%BF%9E%E8%A1%A3%E8%A3%99");
}
// Registers runs with 1, 2 and 4 threads. Real time is measured because the threads mostly wait on
// the network.
BENCHMARK(BM_RelatedWord50)->Threads(1)->Threads(2)->Threads(4)->UseRealTime()->MinTime(3.0);

void BM_RelatedWord50FreshConnections(benchmark::State& state) {
  run(state, "%E8%BF%9E%E8%A1%A3%E8%A3%99", true);
}
BENCHMARK(BM_RelatedWord50FreshConnections)->Threads(2)->UseRealTime()->MinTime(3.0);

void BM_RelatedWord1000(benchmark::State& state) {
  run(state, "%E8%A3%99");
}
BENCHMARK(BM_RelatedWord1000)->Threads(2)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
