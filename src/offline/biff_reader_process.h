#pragma once
// One BIFF reader process kept for many workbooks: started at the first workbook, fed one path after
// another, and started again after it died on one (that workbook is reported as corrupt). Starting a
// process costs several milliseconds; a folder of reports pays it once instead of once per file.
// Not for two threads at once: each reading thread has its own.
//
// A reader that stops answering cannot hold a run: each workbook has a deadline scaled by its size; past
// it the reader is killed, the workbook reported as timed out, and the next one gets a new reader. A run
// that is stopped (or a program that exits) ends the wait within a tick.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "offline/workbook_reader.h"

namespace yanzhou {

// How long the reader may take for a workbook of `file_bytes`: 30 s, and one more second per MiB (a
// 128 MiB workbook, the most one may hold, gets well over two minutes), times `scale`.
std::chrono::milliseconds reader_deadline(std::uintmax_t file_bytes, double scale = 1);
// The scale of the deadlines: YANZHOU_READER_DEADLINE_SCALE when it is a number in (0, 1], else 1.
// Tests and benchmarks shorten the deadlines with it; nothing can lengthen them.
double reader_deadline_scale_from_environment();

class BiffReaderProcess {
 public:
  explicit BiffReaderProcess(double deadline_scale = reader_deadline_scale_from_environment());
  ~BiffReaderProcess();
  BiffReaderProcess(const BiffReaderProcess&) = delete;
  BiffReaderProcess& operator=(const BiffReaderProcess&) = delete;

  // Asked every tick while a workbook is read (on the reading thread): true ends the wait, kills the
  // reader and reports the workbook as stopped. It must be safe to call from that thread.
  void stop_when(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

  // The first sheet of the BIFF workbook at `path`, or why it cannot be read.
  SheetResult read(const std::string& path);
  // How many reader processes were started so far.
  int starts() const { return starts_; }

 private:
  enum class Wait { ready, stopped, timed_out };

  bool start();
  // Ends the process: `kill` for one whose reply is no longer wanted. Tells whether it died by a signal.
  bool stop(bool kill);
  // Waits until the socket is ready for `events`, the run is stopped or `deadline` passes.
  Wait wait_for(short events, std::chrono::steady_clock::time_point deadline) const;

  double deadline_scale_;
  std::function<bool()> stopped_;
  pid_t pid_ = -1;
  int socket_ = -1;
  int starts_ = 0;
};

}  // namespace yanzhou
