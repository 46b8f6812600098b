#include "offline/biff_reader_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "offline/sheet_stream.h"

extern char** environ;

namespace yanzhou {

BiffReaderProcess::~BiffReaderProcess() {
  stop(false);
}

bool BiffReaderProcess::start() {
  std::string reader = xls_reader_path(std::getenv("YANZHOU_XLS_READER"), running_program_folder());
  // One socket both ways: a write to a reader that died fails with EPIPE (MSG_NOSIGNAL) instead of
  // raising SIGPIPE in the program.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string serve = "--serve";
  std::vector<char*> argv = {reader.data(), serve.data(), nullptr};
  const int rc = posix_spawn(&pid_, reader.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (rc != 0) {
    ::close(ends[0]);
    pid_ = -1;
    return false;
  }
  socket_ = ends[0];
  ++starts_;
  return true;
}

bool BiffReaderProcess::stop(bool kill) {
  if (pid_ < 0) return false;
  ::close(socket_);  // a reader waiting for a path sees its input end and exits
  socket_ = -1;
  if (kill) ::kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return WIFSIGNALED(status);
}

SheetResult BiffReaderProcess::read(const std::string& path) {
  auto fault = [&](SheetFailure kind) { return SheetResult(Fault<SheetFailure>{kind, path}); };
  if (path.empty() || path.size() > kMaxReaderPath) return fault(SheetFailure::cannot_read);
  if (pid_ < 0 && !start()) return fault(SheetFailure::no_reader);
  std::string request;
  append_u32(request, static_cast<std::uint32_t>(path.size()));
  request += path;
  bool sent = true;
  for (std::size_t done = 0; sent && done < request.size();) {
    const ssize_t n = ::send(socket_, request.data() + done, request.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    sent = n > 0;
    if (sent) done += static_cast<std::size_t>(n);
  }
  SheetReplyParser reply;
  char buffer[1 << 16];
  while (sent && reply.state() == SheetReplyParser::State::reading) {
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the reader died (or closed) before its reply was whole
    reply.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  switch (reply.state()) {
    case SheetReplyParser::State::sheet:
      return reply.take_sheet();
    case SheetReplyParser::State::refused:
      return fault(SheetFailure::not_a_workbook);
    case SheetReplyParser::State::too_large:
      stop(true);  // the rest of its reply is not wanted
      return fault(SheetFailure::too_large);
    case SheetReplyParser::State::malformed:
      stop(true);
      return fault(SheetFailure::reader_output);
    case SheetReplyParser::State::reading:
      break;
  }
  // The reader ended in the middle: by a signal, the workbook crashed it; otherwise its output was cut.
  return fault(stop(false) ? SheetFailure::corrupt : SheetFailure::reader_output);
}

}  // namespace yanzhou
