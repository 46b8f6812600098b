#include "offline/sheet_pipeline.h"

#include <algorithm>

#include "offline/biff_reader_process.h"

namespace yanzhou {
namespace {

std::size_t reading_threads() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2);
}

}  // namespace

SheetPipeline::SheetPipeline(const std::vector<std::string>& files)
    : files_(files), ahead_(reading_threads()), sheets_(files.size()) {
  for (std::size_t t = 0; t < std::min(reading_threads(), files.size()); ++t)
    threads_.emplace_back([this] { read_files(); });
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
      changed_.wait(lock, [&] {
        return stopping_ || next_to_read_ >= files_.size() || next_to_read_ < next_to_take_ + ahead_;
      });
      if (stopping_ || next_to_read_ >= files_.size()) return;
      index = next_to_read_++;
    }
    SheetResult sheet = read_first_sheet(files_[index], &reader);
    {
      std::lock_guard lock(lock_);
      sheets_[index] = std::move(sheet);
      reader_starts_ += reader.starts() - counted_starts;
      counted_starts = reader.starts();
    }
    changed_.notify_all();
  }
}

SheetResult SheetPipeline::take(std::size_t index) {
  std::unique_lock lock(lock_);
  changed_.wait(lock, [&] { return sheets_[index].has_value(); });
  SheetResult sheet = std::move(*sheets_[index]);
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
