#pragma once
// Starts yanzhou-sim on free ports in a fresh state folder and reads the variables it prints; stops it
// with SIGTERM.

#include <sys/types.h>
#include <map>
#include <string>
#include <vector>

namespace yanzhou::testing {

class SimProcess {
 public:
  // `extra_args` are passed on (host options, --seed); `state_dir` empty makes a temporary one.
  explicit SimProcess(std::vector<std::string> extra_args = {}, std::string state_dir = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::map<std::string, std::string>& variables() const { return variables_; }
  std::string variable(const std::string& name) const;
  // The entries of YANZHOU_CONNECT_TO.
  std::vector<std::string> connect_to() const;
  const std::string& state_dir() const { return state_dir_; }
  // Stops the simulator and returns its exit status (as waitpid reports it).
  int stop();
  // Puts the printed variables into this process's environment.
  void export_variables() const;

 private:
  pid_t pid_ = -1;
  bool own_state_dir_ = false;
  std::string state_dir_;
  std::map<std::string, std::string> variables_;
};

// The path of the yanzhou-sim executable of this build.
std::string sim_executable();

}  // namespace yanzhou::testing
