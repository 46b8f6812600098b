#pragma once
// One BIFF reader process kept for many workbooks: started at the first workbook, fed one path after
// another, and started again after it died on one (that workbook is reported as corrupt). Starting a
// process costs several milliseconds; a folder of reports pays it once instead of once per file.
// Not for two threads at once: each reading thread has its own.

#include <sys/types.h>

#include <string>

#include "offline/workbook_reader.h"

namespace yanzhou {

class BiffReaderProcess {
 public:
  BiffReaderProcess() = default;
  ~BiffReaderProcess();
  BiffReaderProcess(const BiffReaderProcess&) = delete;
  BiffReaderProcess& operator=(const BiffReaderProcess&) = delete;

  // The first sheet of the BIFF workbook at `path`, or why it cannot be read.
  SheetResult read(const std::string& path);
  // How many reader processes were started so far.
  int starts() const { return starts_; }

 private:
  bool start();
  // Ends the process: `kill` for one whose reply is no longer wanted. Tells whether it died by a signal.
  bool stop(bool kill);

  pid_t pid_ = -1;
  int socket_ = -1;
  int starts_ = 0;
};

}  // namespace yanzhou
