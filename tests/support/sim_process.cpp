/*
 * Spawns the simulator with both ports set to 0 and a state folder, which is made with mkdtemp
 * when none is given. The simulator also receives this process's id. Its stdout is piped back and
 * read as NAME=VALUE lines until YANZHOU_CA_FILE appears; the other accessors read the collected
 * map. stop sends SIGTERM, waits up to ten seconds, then SIGKILL. The destructor stops the child
 * and removes a state folder it made.
 */
#include "support/sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

// Handed to posix_spawn so the simulator inherits this process's environment.
extern char** environ;

namespace yanzhou::testing {

std::string sim_executable() {
  // YANZHOU_SIM overrides the path fixed at build time.
  if (const char* path = std::getenv("YANZHOU_SIM")) return path;
  return YANZHOU_SIM_PATH;
}

SimProcess::SimProcess(std::vector<std::string> extra_args, std::string state_dir)
    : state_dir_(std::move(state_dir)) {
  if (state_dir_.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "yanzhou-sim-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern must be a writable
    // buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    state_dir_ = pattern;
    own_state_dir_ = true;
  }
  std::vector<std::string> args = {
      sim_executable(), "--http-port",           "0", "--https-port", "0", "--state-dir", state_dir_,
      "--parent-pid",   std::to_string(getpid())};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  // The pointers point into args, which must stay alive until posix_spawn has run.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes stdout into the pipe and does not keep the read end.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that fgets sees end of file if the child exits early.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  // Ready when the last variable is printed.
  FILE* reader = fdopen(out[0], "r");
  char line[8192];
  // Reading stops at YANZHOU_CA_FILE, so it must be printed last. Lines without "=" are skipped,
  // and a repeated name keeps its last value.
  while (!variables_.contains("YANZHOU_CA_FILE") && std::fgets(line, sizeof line, reader)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t eq = text.find('=');
    if (eq != std::string::npos) variables_[text.substr(0, eq)] = text.substr(eq + 1);
  }
  std::fclose(reader);
  if (!variables_.contains("YANZHOU_CA_FILE")) {
    // A constructor that throws runs no destructor, so the child is stopped here.
    stop();
    throw std::runtime_error("yanzhou-sim did not start");
  }
}

SimProcess::~SimProcess() {
  stop();
  if (own_state_dir_) std::filesystem::remove_all(state_dir_);
}

std::string SimProcess::variable(const std::string& name) const {
  auto it = variables_.find(name);
  return it == variables_.end() ? std::string() : it->second;
}

std::vector<std::string> SimProcess::connect_to() const {
  std::vector<std::string> entries;
  const std::string all = variable("YANZHOU_CONNECT_TO");
  // An empty variable gives no entries. "a,,b" gives an empty middle entry, while a trailing comma
  // adds nothing.
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    entries.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

int SimProcess::stop() {
  // pid_ becomes -1 after stopping, so a second call returns 0 at once.
  if (pid_ <= 0) return 0;
  kill(pid_, SIGTERM);
  int status = 0;
  // 200 polls of 50 ms give the simulator ten seconds to exit before SIGKILL.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

void SimProcess::export_variables() const {
  // Overwrite is on, so existing variables of the same name are replaced.
  for (const auto& [name, value] : variables_) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace yanzhou::testing
