#pragma once
// The cells of one row packed into one buffer of exactly their size (each a length and its bytes): a
// million-row table costs one allocation per row instead of one per cell, and a row's own bookkeeping is
// a pointer and a size.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

class PackedCells {
 public:
  PackedCells() = default;
  explicit PackedCells(const std::vector<std::string>& cells);
  explicit PackedCells(std::span<const std::string_view> cells);
  PackedCells(const PackedCells& other);
  PackedCells& operator=(const PackedCells& other);
  PackedCells(PackedCells&& other) noexcept = default;
  PackedCells& operator=(PackedCells&& other) noexcept = default;

  // The cell at `column`; empty beyond the cells written so far.
  std::string_view get(std::size_t column) const;
  void set(std::size_t column, std::string_view text);
  // Sets the cells from `first` on to `texts` (the cells behind them stay), the row made once.
  void set_from(std::size_t first, std::span<const std::string_view> texts);
  std::size_t size() const;  // cells present (trailing unwritten ones do not count)
  // Where the cells' bytes lie, to fetch them ahead of a pass over many rows.
  const void* bytes() const { return data_.get(); }

 private:
  struct Span {
    std::size_t start = std::string::npos;  // where its length prefix begins; npos when there are fewer cells
    std::size_t text = 0;                   // where its bytes begin
    std::size_t length = 0;
  };
  Span locate(std::size_t column) const;
  std::string_view view() const { return {data_.get(), size_}; }
  void assign(std::string_view bytes);
  template <class Cells>
  void pack(const Cells& cells);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace yanzhou
