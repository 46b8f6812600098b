/*
 * Implements StreamedFile over POSIX calls. open accepts only regular files, and reserve maps an
 * anonymous private stretch of the file's size without committing memory, so bytes arrive only
 * when load_to copies them in with pread. Each object owns one descriptor and one stretch, and the
 * destructor frees both. another_reader duplicates the descriptor so that a second reader fills a
 * stretch of its own.
 */
#include "offline/streamed_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace yanzhou {
namespace {

// Least amount load_to fills per call, 4 MiB, so a reader moving a few bytes at a time does not
// cost a pread each time.
constexpr std::size_t kLoadStep = 4 << 20;

std::size_t page_size() {
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

// A fault with the system's text of the error just met.
Fault<FileFailure> system_fault(FileFailure kind) {
  return {kind, std::strerror(errno)};
}

// Closes `fd` after a failure, keeping the fault's own text.
Fault<FileFailure> close_after(int fd, Fault<FileFailure> fault) {
  ::close(fd);
  return fault;
}

}  // namespace

Result<StreamedFile, FileFailure> StreamedFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_fault(FileFailure::cannot_open);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return close_after(fd, system_fault(FileFailure::cannot_open));
  if (!S_ISREG(status.st_mode)) return close_after(fd, {FileFailure::not_a_file, {}});
  return reserve(fd, static_cast<std::size_t>(status.st_size));
}

Result<StreamedFile, FileFailure> StreamedFile::reserve(int fd, std::size_t size) {
  // mmap refuses a length of zero, so an empty file keeps a null stretch and load_to always
  // returns 0.
  if (size == 0) return StreamedFile(fd, nullptr, 0);
  // Reserved, not yet memory: pages come into being as they are filled.
  void* data =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (data == MAP_FAILED) return close_after(fd, system_fault(FileFailure::too_large));
  // Filled in large pages where the system gives them: a page fault per 2 MiB instead of per 4 KiB.
  ::madvise(data, size, MADV_HUGEPAGE);
  return StreamedFile(fd, static_cast<char*>(data), size);
}

Result<StreamedFile, FileFailure> StreamedFile::another_reader() const {
  // The duplicate shares the file's position, which does not matter because pread reads at
  // explicit offsets.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return system_fault(FileFailure::cannot_open);
  return reserve(fd, size_);
}

StreamedFile::StreamedFile(StreamedFile&& other) noexcept
    : fd_(other.fd_), data_(other.data_), size_(other.size_), loaded_(other.loaded_) {
  // Emptied so the moved-from destructor neither unmaps nor closes what the new object now owns.
  other.fd_ = -1;
  other.data_ = nullptr;
  other.size_ = 0;
}

StreamedFile::~StreamedFile() {
  if (data_) ::munmap(data_, size_);
  if (fd_ >= 0) ::close(fd_);
}

Result<void, FileFailure> StreamedFile::read_at(std::size_t offset, char* out, std::size_t count) const {
  for (std::size_t done = 0; done < count;) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_fault(FileFailure::cannot_read);
    if (n == 0) {  // the file became shorter than it was
      std::memset(out + done, 0, count - done);
      return {};
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::size_t StreamedFile::load_to(std::size_t end) {
  if (end <= loaded_ || !data_) return loaded_;
  // Example: loaded_ 0, end 100, size 10 MiB gives target min(10 MiB, max(100, 4 MiB)) = 4 MiB.
  const std::size_t target = std::min(size_, std::max(end, loaded_ + kLoadStep));
  // loaded_ advances even after a failed read, so the reader meets zeros instead of stopping.
  if (!read_at(loaded_, data_ + loaded_, target - loaded_)) std::memset(data_ + loaded_, 0, target - loaded_);
  loaded_ = target;
  return loaded_;
}

void StreamedFile::release(std::size_t from, std::size_t to) {
  // Only whole pages inside the range are given back: with 4096-byte pages, 5000 to 13000 releases
  // 8192 to 12288, keeping the edge pages' bytes.
  const std::size_t start = (std::min(from, size_) + page_size() - 1) / page_size() * page_size();
  const std::size_t end = std::min(to, size_) / page_size() * page_size();
  if (data_ && start < end) ::madvise(data_ + start, end - start, MADV_DONTNEED);
}

}  // namespace yanzhou
