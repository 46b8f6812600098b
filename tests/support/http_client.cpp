/*
 * Sends one HTTP request through libcurl and collects the reply: status, headers in the order they
 * arrive, body, transfer code and time taken. A callback appends body bytes as they come, and
 * another splits header lines into name and value. HttpReply then looks up headers by name with
 * letter case ignored. There is no redirect following, and requests go straight to the target with
 * no proxy, pinned to addresses through the connect_to mappings.
 */
#include "support/http_client.h"

#include <curl/curl.h>

#include <strings.h>
#include <chrono>

namespace yanzhou::testing {
namespace {

size_t on_body(char* data, size_t size, size_t count, void* user) {
  static_cast<HttpReply*>(user)->body.append(data, size * count);
  // Returning the full byte count tells libcurl the data was taken; a shorter count would abort
  // the transfer.
  return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<HttpReply*>(user);
  std::string line(data, size * count);
  // A status line starts a new response, so headers of an interim reply such as 100 Continue are
  // dropped.
  if (line.starts_with("HTTP/")) reply->headers.clear();
  std::size_t colon = line.find(':');
  // The status line and the blank closing line have no colon and are skipped.
  if (colon != std::string::npos) {
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    reply->headers.emplace_back(line.substr(0, colon), value);
  }
  return size * count;
}

}  // namespace

std::string HttpReply::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  // A missing header gives an empty string, which reads the same as an empty value.
  return {};
}

std::vector<std::string> HttpReply::all(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) values.push_back(value);
  }
  return values;
}

HttpReply http_call(const HttpCall& call) {
  HttpReply reply;
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_slist* mappings = nullptr;
  for (const std::string& line : call.headers) headers = curl_slist_append(headers, line.c_str());
  for (const std::string& entry : call.connect_to) mappings = curl_slist_append(mappings, entry.c_str());
  curl_easy_setopt(handle, CURLOPT_URL, call.url.c_str());
  // Keeps libcurl from using signals for timeouts, which matters when tests call from several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_CONNECT_TO, mappings);
  // An empty proxy keeps proxy settings from the environment from being used.
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  if (!call.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, call.ca_file.c_str());
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, call.timeout_ms);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
  if (call.method == "POST") {
    // The size is set before copying so libcurl copies exactly that many bytes rather than
    // measuring to the first zero byte.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, call.body.c_str());
  } else if (call.method != "GET") {
    // Methods other than GET and POST are sent by name over a GET-style transfer.
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  }
  auto started = std::chrono::steady_clock::now();
  reply.curl_code = curl_easy_perform(handle);
  reply.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Stays 0 when no response arrived; curl_code then holds the failure.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_slist_free_all(mappings);
  curl_easy_cleanup(handle);
  return reply;
}

}  // namespace yanzhou::testing
