/*
 * Decodes the reader process's reply as it arrives, in whatever pieces the reads cut it into.
 * feed() gathers each fixed-size piece (a kind byte, 8 bytes of dimensions, a cell place, a cell
 * text) and steps a small state machine. Cells go into a SheetBuilder, which refuses growth past
 * its limits.
 */
#include "offline/sheet_stream.h"

#include <cstring>

namespace yanzhou {
namespace {

// memcpy reads four bytes at any alignment, in host byte order; the caller passes a piece with at
// + 4 bytes.
std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

}  // namespace

// Host byte order, the same order u32_at reads back.
void append_u32(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

SheetReplyParser::State SheetReplyParser::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    // Once a reply has ended, any further byte turns a sheet or a refusal into malformed; a
    // failure stays as it is.
    if (state_ != State::reading) {
      if (state_ == State::sheet || state_ == State::refused)
        state_ = State::malformed;  // bytes past the end
      return state_;
    }
    // A cell place is first asked for as 4 bytes alone, because those may be kEndOfSheet; once
    // they are held, all 12 are needed.
    const std::size_t need = expect_ == Expect::kind         ? 1
                             : expect_ == Expect::dimensions ? 8
                             : expect_ == Expect::cell_place ? (pending_.size() < 4 ? 4 : 12)
                                                             : length_;
    // A piece whole in these bytes is read where it stands; one cut between two reads is gathered.
    std::string_view piece;
    // When the whole piece is at hand and nothing is pending, it is read in place without a copy.
    if (pending_.empty() && bytes.size() >= need) {
      piece = bytes.substr(0, need);
      bytes.remove_prefix(need);
    } else {
      const std::size_t take = std::min(need - pending_.size(), bytes.size());
      pending_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      // Reached only when these bytes are used up: the loop ends still reading.
      if (pending_.size() < need) continue;
      piece = pending_;
    }
    switch (expect_) {
      case Expect::kind:
        if (piece[0] == 'R') {
          state_ = State::refused;
        } else if (piece[0] == 'S') {
          expect_ = Expect::dimensions;
        } else {
          fail(State::malformed);
        }
        break;
      case Expect::dimensions:
        used_rows_ = u32_at(piece, 0);
        columns_ = u32_at(piece, 4);
        if (used_rows_ > kMaxSheetRows || columns_ > kMaxSheetColumns) fail(State::malformed);
        expect_ = Expect::cell_place;
        break;
      case Expect::cell_place:
        if (piece.size() == 4) {
          if (u32_at(piece, 0) == kEndOfSheet) {
            state_ = State::sheet;
            break;
          }
          // A piece read in place is copied, so the next round needs 12 bytes with 4 already held.
          // A gathered piece is already in pending_.
          if (pending_.empty()) {  // the rest of the place follows: gather it with these four bytes
            pending_.assign(piece);
          }
          // Skips the clear below so that the four bytes are kept.
          continue;
        }
        row_ = u32_at(piece, 0);
        column_ = u32_at(piece, 4);
        length_ = u32_at(piece, 8);
        // A cell must lie within the dimensions sent before it.
        if (row_ >= used_rows_ || column_ >= columns_) {
          fail(State::malformed);
        } else if (length_ > kMaxSheetBytes) {
          fail(State::too_large);
        } else if (length_ == 0) {
          store_cell({});
        } else {
          expect_ = Expect::cell_text;
        }
        break;
      case Expect::cell_text:
        store_cell(piece);
        expect_ = Expect::cell_place;
        break;
    }
    pending_.clear();
  }
  return state_;
}

void SheetReplyParser::store_cell(std::string_view text) {
  // set() returns false when the cell would take the sheet past its limits.
  if (!sheet_.set(row_, column_, text)) fail(State::too_large);
}

}  // namespace yanzhou
