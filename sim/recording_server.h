#pragma once
// An httplib server that runs its own connection loop (plain or TLS) so that it can record every request
// exactly as it arrived (header lines in their received order) and break a connection on purpose.

#include <httplib.h>
#include <openssl/ssl.h>

#include <string>

namespace yanzhou::sim {

class RecordingServer : public httplib::Server {
 public:
  // With cert and key files the server speaks TLS; without, plain HTTP.
  RecordingServer();
  RecordingServer(const std::string& cert_file, const std::string& key_file);
  ~RecordingServer() override;
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  bool is_valid() const override;
  bool is_tls() const { return tls_ != nullptr; }

  // For the request being handled on the calling thread: its request line and header lines as they
  // arrived (each ending in CR LF, without the empty line).
  static std::string current_request_head();
  // Breaks the connection of the request being handled on the calling thread with a TCP reset, before
  // anything of the reply is sent or right after its header block.
  static void reset_current_connection(bool after_headers);

 private:
  bool process_and_close_socket(socket_t sock) override;

  SSL_CTX* tls_ = nullptr;
};

}  // namespace yanzhou::sim
