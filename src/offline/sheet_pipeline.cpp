/*
 * Reads the listed workbooks on up to two background threads, each thread with its own
 * BiffReaderProcess, and hands the sheets to the caller in file order. Under lock_, a worker
 * claims the next index and may run at most ahead_ files past the last one taken. It parks the
 * result in sheets_. take() waits for its slot, empties it and moves next_to_take_ on, which wakes
 * the workers. When no thread starts, take() reads each file itself. The destructor raises
 * stopping_ so that idle workers return, then joins them.
 */
#include "offline/sheet_pipeline.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "offline/biff_reader_process.h"

namespace yanzhou {
namespace {

// hardware_concurrency() may give 0; the clamp makes that 1 and caps 8 cores at 2.
std::size_t reading_threads() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2);
}

}  // namespace

SheetPipeline::SheetPipeline(const std::vector<std::string>& files, Reader read)
    : files_(files), read_(std::move(read)), ahead_(reading_threads()), sheets_(files.size()) {
  try {
    // No more threads than files: a single file gets a single thread.
    for (std::size_t t = 0; t < std::min(reading_threads(), files.size()); ++t)
      threads_.emplace_back([this] { read_files(); });
  } catch (const std::system_error&) {
    // The system refused a thread: those started read on; with none, take() reads each file itself.
  }
  if (threads_.empty()) own_reader_ = std::make_unique<BiffReaderProcess>();
}

SheetPipeline::~SheetPipeline() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void SheetPipeline::read_files() {
  BiffReaderProcess reader;
  int counted_starts = 0;
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(lock_);
      // With ahead_ 2 and next_to_take_ 0, files 0 and 1 may be claimed; file 2 waits until
      // take(0) sets next_to_take_ to 1.
      changed_.wait(lock, [&] {
        return stopping_ || next_to_read_ >= files_.size() || next_to_read_ < next_to_take_ + ahead_;
      });
      if (stopping_ || next_to_read_ >= files_.size()) return;
      index = next_to_read_++;
    }
    SheetResult sheet = read_one(index, reader);
    {
      std::lock_guard lock(lock_);
      sheets_[index] = std::move(sheet);
      // starts() is this reader's own running count; only the part not yet reported is added, so
      // reader_starts_ sums all threads.
      reader_starts_ += reader.starts() - counted_starts;
      counted_starts = reader.starts();
    }
    changed_.notify_all();
  }
}

SheetResult SheetPipeline::read_one(std::size_t index, BiffReaderProcess& reader) {
  // The failures carry no detail: making one must not need the memory that just ran out. The caller
  // names the file by its place in the list.
  try {
    return read_(files_[index], &reader);
  } catch (const std::bad_alloc&) {
    return Fault<SheetFailure>{SheetFailure::too_large, {}};
  } catch (...) {
    return Fault<SheetFailure>{SheetFailure::reading_error, {}};
  }
}

SheetResult SheetPipeline::take(std::size_t index) {
  if (own_reader_) {
    SheetResult sheet = read_one(index, *own_reader_);
    std::lock_guard lock(lock_);
    // With a single reader, its count is the whole total.
    reader_starts_ = own_reader_->starts();
    return sheet;
  }
  std::unique_lock lock(lock_);
  changed_.wait(lock, [&] { return sheets_[index].has_value(); });
  SheetResult sheet = std::move(*sheets_[index]);
  // Emptied so the slot no longer holds the moved-from result.
  sheets_[index].reset();
  next_to_take_ = index + 1;
  lock.unlock();
  changed_.notify_all();
  return sheet;
}

int SheetPipeline::reader_starts() const {
  std::lock_guard lock(lock_);
  return reader_starts_;
}

}  // namespace yanzhou
