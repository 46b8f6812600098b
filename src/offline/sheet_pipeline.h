#pragma once
// Workbooks read ahead of their use: up to two threads (one per core), each with its own BIFF reader
// process, read the next files while the caller merges the current one; the sheets are handed over in
// file order. At most `ahead` sheets wait beyond the one being taken, so memory stays a few sheets
// whatever the folder's size.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "offline/workbook_reader.h"

namespace yanzhou {

class SheetPipeline {
 public:
  explicit SheetPipeline(const std::vector<std::string>& files);
  // Stops the readers: the files not yet begun are left unread.
  ~SheetPipeline();
  SheetPipeline(const SheetPipeline&) = delete;
  SheetPipeline& operator=(const SheetPipeline&) = delete;

  // The sheet of file `index` (taken in order, each once), waiting for it to be read.
  SheetResult take(std::size_t index);
  // How many reader processes were started so far, by all threads.
  int reader_starts() const;

 private:
  void read_files();

  const std::vector<std::string>& files_;
  const std::size_t ahead_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::optional<SheetResult>> sheets_;
  std::size_t next_to_read_ = 0;
  std::size_t next_to_take_ = 0;
  int reader_starts_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace yanzhou
