#include "offline/biff_reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "offline/sheet_stream.h"

extern char** environ;

// Sanitizers reserve terabytes of address space up front: a reader built with one gets no AS limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define YANZHOU_READER_AS_LIMIT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define YANZHOU_READER_AS_LIMIT 0
#endif
#endif
#ifndef YANZHOU_READER_AS_LIMIT
#define YANZHOU_READER_AS_LIMIT 1
#endif

namespace yanzhou {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the stop check: short enough that a stopped run ends at once for the seller.
constexpr auto kTick = std::chrono::milliseconds(50);
constexpr double kBaseMilliseconds = 30'000;
constexpr double kMillisecondsPerByte = 1000.0 / (1 << 20);
#if YANZHOU_READER_AS_LIMIT
// The reader's address space: FreeXL holds a workbook of at most kMaxSheetBytes and a cell table of at
// most 65,536 × 256 cells, well inside this; a crafted file that makes it ask for more fails its
// allocation (and the reader dies or refuses) instead of pressing the machine's memory.
constexpr rlim_t kReaderAddressSpace = rlim_t{2} << 30;
#endif

}  // namespace

std::chrono::milliseconds reader_deadline(std::uintmax_t file_bytes, double scale) {
  const double milliseconds =
      (kBaseMilliseconds + static_cast<double>(file_bytes) * kMillisecondsPerByte) * scale;
  return std::chrono::milliseconds(static_cast<long long>(std::max(1.0, milliseconds)));
}

double reader_deadline_scale_from_environment() {
  const char* text = std::getenv("YANZHOU_READER_DEADLINE_SCALE");
  if (!text) return 1;
  char* end = nullptr;
  const double scale = std::strtod(text, &end);
  return end != text && scale > 0 && scale <= 1 ? scale : 1;  // deadlines are only shortened
}

BiffReaderProcess::BiffReaderProcess(double deadline_scale) : deadline_scale_(deadline_scale) {}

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
#if YANZHOU_READER_AS_LIMIT
  // Set before the first path is sent: the reader reads nothing until then.
  const rlimit limit{kReaderAddressSpace, kReaderAddressSpace};
  prlimit(pid_, RLIMIT_AS, &limit, nullptr);
#endif
  return true;
}

BiffReaderProcess::Wait BiffReaderProcess::wait_for(short events, Clock::time_point deadline) const {
  for (;;) {
    if (stopped_ && stopped_()) return Wait::stopped;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return Wait::timed_out;
    const auto tick = std::min<Clock::duration>(kTick, deadline - now);
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(tick).count();
    pollfd watched{socket_, events, 0};
    const int n = ::poll(&watched, 1, static_cast<int>(milliseconds));
    // Ready, hung up or in error: the call that follows tells which.
    if (n > 0 || (n < 0 && errno != EINTR)) return Wait::ready;
  }
}

bool BiffReaderProcess::stop(bool kill) {
  if (pid_ < 0) return false;
  ::close(socket_);  // a reader waiting for a path sees its input end and exits
  socket_ = -1;
  if (kill) ::kill(pid_, SIGKILL);
  // A reader told to end by its closed input has a moment to exit; one that does not is killed, so that
  // no wait here lasts for ever.
  int status = 0;
  const Clock::time_point grace = Clock::now() + std::chrono::seconds(2);
  for (;;) {
    const pid_t ended = waitpid(pid_, &status, kill ? 0 : WNOHANG);
    if (ended == pid_ || (ended < 0 && errno != EINTR)) break;
    if (ended == 0 && Clock::now() >= grace) {
      ::kill(pid_, SIGKILL);
      kill = true;
    } else if (ended == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  pid_ = -1;
  return WIFSIGNALED(status);
}

SheetResult BiffReaderProcess::read(const std::string& path) {
  auto fault = [&](SheetFailure kind) { return SheetResult(Fault<SheetFailure>{kind, path}); };
  if (path.empty() || path.size() > kMaxReaderPath) return fault(SheetFailure::cannot_read);
  if (stopped_ && stopped_()) return fault(SheetFailure::stopped);
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path, size_error);
  const Clock::time_point deadline = Clock::now() + reader_deadline(size_error ? 0 : size, deadline_scale_);
  if (pid_ < 0 && !start()) return fault(SheetFailure::no_reader);
  // Neither the request nor the reply may wait past the deadline or a stop: the socket is used without
  // blocking, each call after a wait that says it can go on.
  auto unanswered = [&](Wait wait) {
    stop(true);  // killed and reaped; the next workbook starts a new reader
    return fault(wait == Wait::stopped ? SheetFailure::stopped : SheetFailure::timed_out);
  };
  std::string request;
  append_u32(request, static_cast<std::uint32_t>(path.size()));
  request += path;
  bool sent = true;
  for (std::size_t done = 0; sent && done < request.size();) {
    const ssize_t n =
        ::send(socket_, request.data() + done, request.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const Wait wait = wait_for(POLLOUT, deadline); wait != Wait::ready) return unanswered(wait);
      continue;
    }
    sent = n > 0;
    if (sent) done += static_cast<std::size_t>(n);
  }
  SheetReplyParser reply;
  char buffer[1 << 16];
  while (sent && reply.state() == SheetReplyParser::State::reading) {
    if (const Wait wait = wait_for(POLLIN, deadline); wait != Wait::ready) return unanswered(wait);
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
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
