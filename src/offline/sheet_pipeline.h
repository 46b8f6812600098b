#pragma once
// Workbooks read ahead of their use: up to two threads (one per core), each with its own BIFF reader
// process, read the next files while the caller merges the current one; the sheets are handed over in
// file order. Whatever a reading throws (std::bad_alloc included) becomes that file's failure: the run
// goes on with the next file.
//
// Peak memory, whatever the folder holds: at most `ahead` workbooks are in flight (being read, or read and
// waiting) beside the sheet being merged. Every sheet is refused as it grows past kMaxSheetBytes (rows and
// columns counted too), and so is the text of an HTML or tab-text workbook before a sheet is grown from
// it; the file's bytes, never more than kMaxSheetBytes either, are let go once decoded. So a reading holds
// at most a text and a sheet, a waiting workbook a sheet, and the run's sheets and texts stay within
// (2 × ahead + 1) × kMaxSheetBytes: 640 MiB with two threads, a bound only a folder of hostile files comes
// near (a seller's reports are a few MiB). Decoding a text file adds, for the moment it takes, the
// converter's copies (up to five times the file's bytes for GB18030 through UTF-16), and an .xlsx reading
// the part it parses when that part was inflated whole (at most kMaxWholeMemberBytes; its compressed
// bytes too while it is inflated: offline/zip_archive.h). A BIFF workbook is decoded in its reader
// process, outside this bound.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "offline/workbook_reader.h"

namespace yanzhou {

class SheetPipeline {
 public:
  // How one file is read (the workbook reader; tests put a stand-in).
  using Reader = std::function<SheetResult(const std::string& path, BiffReaderProcess* reader)>;

  explicit SheetPipeline(const std::vector<std::string>& files, Reader read = read_first_sheet);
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
  // One file's sheet, or the failure of whatever the reading threw.
  SheetResult read_one(std::size_t index, BiffReaderProcess& reader);

  const std::vector<std::string>& files_;
  const Reader read_;
  const std::size_t ahead_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::optional<SheetResult>> sheets_;
  std::size_t next_to_read_ = 0;
  std::size_t next_to_take_ = 0;
  int reader_starts_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::unique_ptr<BiffReaderProcess> own_reader_;  // when no thread could be started: read in take()
};

}  // namespace yanzhou
