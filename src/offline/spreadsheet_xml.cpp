/*
 * Streams the XML through XmlStream in 1 MiB pieces into SpreadsheetHandler. The handler records
 * which styles are percentages from Style and NumberFormat. It then puts each Data text of the
 * first Worksheet into a SheetBuilder at its row and column. It stops the stream after that
 * worksheet or as soon as a limit is passed. spreadsheet_xml_sheet then turns the handler's and
 * the stream's states into a sheet or a failure.
 */
#include "offline/spreadsheet_xml.h"

#include <map>
#include <optional>
#include <string>

#include "offline/cell_value_text.h"
#include "offline/xml_stream.h"

namespace yanzhou {
namespace {

constexpr std::size_t kPieceBytes = 1u << 20;

// A 1-based index attribute; 0 when absent, past every limit when it is no number.
std::size_t index_of(std::string_view digits) {
  // Once the value is past kMaxSheetRows, the next digit returns kMaxSheetRows + 1, so the value
  // cannot overflow: "12" gives 12, "" gives 0, "1a" gives kMaxSheetRows + 1.
  std::size_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || value > kMaxSheetRows) return kMaxSheetRows + 1;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

class SpreadsheetHandler : public XmlStream::Handler {
 public:
  void bind(XmlStream& stream) { stream_ = &stream; }
  SheetBuilder sheet;
  bool first_sheet_read = false;

  void start(std::string_view name, const char** attributes) override {
    if (name == "Style") {
      // The ID is kept until </Style> so that a NumberFormat inside it is tied to that style.
      style_ = xml_attribute(attributes, "ID");
    } else if (name == "NumberFormat" && !style_.empty()) {
      const std::string_view format = xml_attribute(attributes, "Format");
      // "Percent" shows 2 decimals; any other format is asked of percent_decimals and is kept only
      // when it gives a count.
      std::optional<int> decimals = format == "Percent" ? std::optional<int>(2) : percent_decimals(format);
      if (decimals) percent_styles_[style_] = *decimals;
    } else if (name == "Worksheet") {
      in_sheet_ = true;
    } else if (!in_sheet_) {
      return;
    } else if (name == "Row") {
      const std::size_t index = index_of(xml_attribute(attributes, "Index"));
      // A Row without Index follows the one before it: rows 1, Index 5 and then a plain Row give
      // 1, 5 and 6.
      row_ = index == 0 ? row_ + 1 : index;
      column_ = 0;
    } else if (name == "Cell") {
      start_cell(attributes);
    } else if (name == "Data" && in_cell_) {
      in_data_ = true;
      type_ = xml_attribute(attributes, "Type");
    }
  }
  void end(std::string_view name) override {
    if (name == "Style") style_.clear();
    if (!in_sheet_) return;
    if (name == "Data") {
      in_data_ = false;
    } else if (name == "Cell") {
      end_cell();
    } else if (name == "Worksheet") {
      first_sheet_read = true;  // the later sheets are not read
      stream_->stop();
    }
  }
  void text(std::string_view piece) override {
    if (!in_data_) return;
    // A piece that would carry value_ past the sheet's room fails the reading; the min keeps the
    // subtraction from wrapping when value_ is already past it.
    if (piece.size() > sheet.room() - std::min(sheet.room(), value_.size())) return too_large();
    value_ += piece;
  }

 private:
  void start_cell(const char** attributes) {
    in_cell_ = true;
    value_.clear();
    type_.clear();
    const std::size_t index = index_of(xml_attribute(attributes, "Index"));
    // Index is 1-based; without it the running column is kept.
    if (index != 0) column_ = index - 1;
    merge_ = index_of(xml_attribute(attributes, "MergeAcross"));
    const auto style = percent_styles_.find(std::string(xml_attribute(attributes, "StyleID")));
    percent_ = style == percent_styles_.end() ? -1 : style->second;
  }
  void end_cell() {
    in_cell_ = in_data_ = false;
    std::string text = std::move(value_);
    value_ = {};
    // Number texts are shown via percent_text for a percent style, else held_number_text; a
    // Boolean "0" becomes FALSE and any other value TRUE.
    if (type_ == "Number" && !text.empty())
      text = percent_ >= 0 ? percent_text(text, percent_) : held_number_text(text);
    else if (type_ == "Boolean" && !text.empty())
      text = text == "0" ? "FALSE" : "TRUE";
    // An empty cell stores nothing but still moves the column. A non-empty cell outside any Row,
    // or one the sheet refuses, fails the reading.
    if (!text.empty() && (row_ == 0 || !sheet.set(row_ - 1, column_, text))) return too_large();
    // A cell at column 2 with MergeAcross 3 puts the next cell at column 6.
    column_ += 1 + merge_;  // a merged range's columns count like any others
    if (column_ > kMaxSheetColumns) too_large();
  }
  void too_large() {
    failed_ = true;
    stream_->stop();
  }

 public:
  bool failed() const { return failed_ || sheet.too_large(); }

 private:
  XmlStream* stream_ = nullptr;
  std::string style_;
  std::map<std::string, int, std::less<>> percent_styles_;
  bool in_sheet_ = false, in_cell_ = false, in_data_ = false, failed_ = false;
  std::size_t row_ = 0, column_ = 0, merge_ = 0;
  std::string type_, value_;
  int percent_ = -1;
};

}  // namespace

SheetResult spreadsheet_xml_sheet(std::string_view text) {
  SpreadsheetHandler handler;
  XmlStream stream(handler, "UTF-8");
  handler.bind(stream);
  // feed() returns false once the handler stops the stream, which ends the loop early.
  while (!text.empty() && stream.feed(text.substr(0, kPieceBytes)))
    text.remove_prefix(std::min(text.size(), kPieceBytes));
  // The closing feed is given only to a stream still reading.
  if (stream.state() == XmlStream::State::reading) stream.feed({}, true);
  if (handler.failed() || stream.state() == XmlStream::State::stalled ||
      stream.state() == XmlStream::State::too_deep)
    return Fault<SheetFailure>{SheetFailure::too_large, {}};
  // Neither a whole worksheet nor a finished document was read; a finished document without a
  // worksheet gives an empty sheet.
  if (!handler.first_sheet_read && stream.state() != XmlStream::State::done)
    return Fault<SheetFailure>{SheetFailure::corrupt, "XML"};
  return handler.sheet.take(handler.sheet.rows());
}

}  // namespace yanzhou
