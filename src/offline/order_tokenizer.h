#pragma once
// Cuts one stretch of an order export file into orders and their fields, on one thread. An order starts
// behind every "=" and its fields are cut at ","; an "=" or "," inside a double-quoted field does not cut.
// A double quote opens a quoted field only at the start of a field (or of a line); inside one, "" is a
// quote of the text and a lone quote closes it. A quote anywhere else is an ordinary character. An "="
// right after the opening quote still starts an order. The bytes are read as they are: '"', '=' and ','
// are ASCII, and no GBK or UTF-8 character holds them.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace yanzhou {

class StreamedFile;

// An "=" at `at` read as an order start, with a double-quoted field open there or not (spreadsheet
// programs save ="123" as "=""123""", whose "=" stands right after an opening quote).
struct OrderStart {
  std::size_t at = 0;
  bool in_quotes = false;
};

class OrderTokenizer {
 public:
  // The fields of an order that are kept; the ones behind them are read past.
  static constexpr std::size_t kKeptFields = 11;
  using Fields = std::array<std::string_view, kKeptFields>;

  enum class Stop {
    order_start,  // at an "=" that starts an order, or at the end of the bytes: the order before it ends
    need_bytes,   // the bytes filled in are used up: fill_more() before next() goes on
  };

  // Reads `bytes`, from `file` as it goes when there is one (file->bytes().substr(skipped) is `bytes`):
  // filled in ahead of the reading, given back behind it. The stretch starts at `start`, in the state
  // right behind its "="; none: at the beginning, whose title before the first "=" is no order.
  OrderTokenizer(std::string_view bytes, StreamedFile* file, std::size_t skipped,
                 std::optional<OrderStart> start);

  // Reads on to the next order start (or to where more bytes are needed). Not after the end.
  Stop next();
  // Fills in the bytes the reading needs next (after Stop::need_bytes).
  void fill_more();
  // After Stop::order_start: goes on into the order behind the "=" at at(). Not at the end.
  void begin_order();

  // At an order start: where its "=" is (the size of the bytes at their end), whether a double-quoted
  // field is open there, and the fields of the order it ends, when there is one before it.
  std::size_t at() const { return at_; }
  bool at_end() const { return at_ == bytes_.size(); }
  bool in_quotes() const { return scan_.in_quotes; }
  bool in_order() const { return scan_.in_order; }
  const Fields& fields() const { return fields_; }

 private:
  // Where the reading stands between two bytes; next() works on a copy of it, kept in registers.
  struct Scan {
    std::size_t field = 0;  // the field being read (past the kept ones too)
    std::size_t field_start_pos = 0;
    bool in_quotes = false;
    bool in_order = false;
    bool field_start = true;       // the next byte starts a field (a quote there opens it)
    bool first_in_quotes = false;  // the next byte is the first inside an opening quote
  };
  std::size_t skip_ordinary_run(std::size_t i, Scan& scan) const;
  void close_field(std::size_t end, bool order_end, Scan& scan);

  std::string_view bytes_;
  StreamedFile* file_;
  std::size_t skipped_;
  std::size_t next_ = 0;      // the byte next() reads first
  std::size_t loaded_ = 0;    // the bytes filled in
  std::size_t released_ = 0;  // the bytes before this are given back
  std::size_t at_ = 0;
  Fields fields_;
  Scan scan_;
};

}  // namespace yanzhou
