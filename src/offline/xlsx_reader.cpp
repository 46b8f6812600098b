/*
 * Reads the first sheet of an .xlsx package by following its relationships: from the package root
 * to the workbook part, from the workbook's first <sheet> to its worksheet, and beside it to the
 * shared strings and styles parts. Each part is inflated piece by piece through an XmlStream into
 * a handler that can stop the stream with the workbook's failure. Styles are parsed first, into
 * per-style percentage decimals, then shared strings, then the worksheet. The worksheet handler
 * reads both earlier results. One SheetBuilder bounds the shared strings and the cells together.
 * Zip failures are mapped onto SheetFailure kinds.
 */
#include "offline/xlsx_reader.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "offline/cell_value_text.h"
#include "offline/xml_stream.h"
#include "offline/zip_archive.h"

namespace yanzhou {
namespace {

using SheetFault = Fault<SheetFailure>;

// A non-zip file is no workbook. A zip that is corrupt or lacks a member, or any kind not listed
// here, falls through to corrupt.
SheetFault sheet_fault(const Fault<ZipReadFailure>& fault) {
  switch (fault.kind) {
    case ZipReadFailure::not_a_zip:
      return {SheetFailure::not_a_workbook, fault.detail};
    case ZipReadFailure::too_large:
      return {SheetFailure::too_large, fault.detail};
    case ZipReadFailure::unsafe_name:
      return {SheetFailure::unsafe_path, fault.detail};
    case ZipReadFailure::corrupt:
    case ZipReadFailure::missing_member:
      break;
  }
  return {SheetFailure::corrupt, fault.detail};
}

SheetFault broken(std::string detail) {
  return {SheetFailure::corrupt, std::move(detail)};
}

// Encodes one code point as 1 to 4 UTF-8 bytes, for example U+00E9 as 0xC3 0xA9. Callers replace
// surrogates before they get here.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The UTF-16 unit an escape form "_xHHHH_" at `at` names, or nothing.
std::optional<char32_t> escape_form_at(std::string_view text, std::size_t at) {
  // The length test comes first so the reads at `at + 6` stay inside the text; callers pass `at`
  // no larger than the size. Hex digits of either case are read, so "_x00e9_" gives 0xE9.
  if (text.size() - at < 7 || text.compare(at, 2, "_x") != 0 || text[at + 6] != '_') return std::nullopt;
  char32_t code = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    code = code * 16 + static_cast<char32_t>(digit);
  }
  return code;
}

// A string's text with the characters XML cannot hold, written as "_xHHHH_" (Excel's escape forms, the
// program's own export among their writers), given back; a lone surrogate becomes U+FFFD. The text itself
// when it holds no escape form, else `out` written.
std::string_view unescaped(std::string_view text, std::string& out) {
  // With no "_x" in it, the input view itself comes back and `out` is untouched. Otherwise the
  // result points into `out`, so it must be used or copied before `out` changes.
  if (text.find("_x") == std::string_view::npos) return text;
  out.clear();
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::optional<char32_t> code = escape_form_at(text, at);
    if (!code) {
      out += text[at++];
      continue;
    }
    at += 7;
    // A high surrogate followed by a low one joins into one code point: "_xD83D__xDE00_" gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (*code >= 0xD800 && *code <= 0xDBFF) {
      if (std::optional<char32_t> low = escape_form_at(text, at); low && *low >= 0xDC00 && *low <= 0xDFFF) {
        at += 7;
        append_utf8(out, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
        continue;
      }
    }
    // A high surrogate with no low one after it, or a lone low surrogate, becomes U+FFFD. Every
    // other code is written as it is.
    append_utf8(out, *code >= 0xD800 && *code <= 0xDFFF ? char32_t{0xFFFD} : *code);
  }
  return out;
}

// A handler that may end the reading with the workbook's failure.
class PartHandler : public XmlStream::Handler {
 public:
  // Must run before the stream delivers any event, since fail() dereferences stream_; parse_part
  // binds right after it builds the stream.
  void bind(XmlStream& stream) { stream_ = &stream; }
  const std::optional<SheetFault>& failure() const { return failure_; }

 protected:
  // Only the first failure keeps its kind and detail; later calls only ask the stream to stop
  // again.
  void fail(SheetFailure kind, std::string detail) {
    if (!failure_) failure_ = SheetFault{kind, std::move(detail)};
    stream_->stop();
  }

 private:
  XmlStream* stream_ = nullptr;
  std::optional<SheetFault> failure_;
};

// A part is inflated into the parser's own buffer a piece of this size at a time.
constexpr std::size_t kPartPieceBytes = 64u << 10;

// Streams one part of the archive through `handler`.
Result<void, SheetFailure> parse_part(const ZipArchive& archive, const std::string& name, std::size_t cap,
                                      PartHandler& handler) {
  // `cap` bounds the member's inflated size; going past it comes back as a zip failure, mapped to
  // too_large.
  Result<ZipMember, ZipReadFailure> member = archive.open_member(name, cap);
  if (!member) return sheet_fault(member.fault());
  XmlStream stream(handler);
  handler.bind(stream);
  // The stream lends a buffer, the member inflates into it, and a read of 0 bytes is fed as the
  // last piece. The loop ends when no buffer is lent or feeding is refused.
  for (char* piece; (piece = stream.buffer(kPartPieceBytes));) {
    Result<std::size_t, ZipReadFailure> inflated = member->read(piece, kPartPieceBytes);
    if (!inflated) return sheet_fault(inflated.fault());
    if (!stream.feed_buffer(*inflated, *inflated == 0)) break;
  }
  // A handler's failure wins over the stream's state, since stopping the stream leaves that state
  // unfinished.
  if (handler.failure()) return *handler.failure();
  // A stalled or too-deep stream counts as too large, named by its part. Any state but done counts
  // as corrupt.
  switch (stream.state()) {
    case XmlStream::State::done:
      return {};
    case XmlStream::State::stalled:
    case XmlStream::State::too_deep:
      return SheetFault{SheetFailure::too_large, name};
    default:
      return broken(name);
  }
}

// The part a relationship's target names, from the folder of the part that holds the relationship ("" at
// the package's root); empty when the target climbs out of the package.
std::string resolve_target(std::string_view folder, std::string_view target) {
  std::vector<std::string_view> parts;
  auto walk = [&](std::string_view path) {
    // `<=` lets an empty path or a trailing '/' yield one last empty segment, which is skipped
    // like ".". For example, folder "xl" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml".
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      std::string_view part = path.substr(start, end - start);
      // A ".." with nothing left to climb makes the whole target unresolvable. For example,
      // "../../a" from "xl" gives "".
      if (part == "..") {
        if (parts.empty()) return false;
        parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
    return true;
  };
  // A target starting with '/' is taken from the package root, so "/xl/workbook.xml" gives
  // "xl/workbook.xml".
  if (!target.starts_with('/') && !walk(folder)) return {};
  if (!walk(target)) return {};
  std::string path;
  for (std::string_view part : parts) path += (path.empty() ? "" : "/") + std::string(part);
  return path;
}

std::string folder_of(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The package root "" gives "_rels/.rels".
std::string relationships_of(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  const std::string folder = folder_of(part);
  return (folder.empty() ? "" : folder + "/") + "_rels/" + std::string(name) + ".rels";
}

struct Relationship {
  std::string id, type, target;
};

class RelationshipsHandler : public PartHandler {
 public:
  std::vector<Relationship> relationships;
  void start(std::string_view name, const char** attributes) override {
    // Relationships whose TargetMode is External are dropped, so no link outside the package is
    // ever resolved as a part.
    if (name != "Relationship" || xml_attribute(attributes, "TargetMode") == "External") return;
    relationships.push_back({std::string(xml_attribute(attributes, "Id")),
                             std::string(xml_attribute(attributes, "Type")),
                             std::string(xml_attribute(attributes, "Target"))});
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}
};

// The relationships of `part`, none when it has no relationships part.
Result<std::vector<Relationship>, SheetFailure> relationships(const ZipArchive& archive,
                                                              std::string_view part) {
  const std::string name = relationships_of(part);
  // A part without a relationships part has no relationships; that is not a failure.
  if (!archive.has(name)) return std::vector<Relationship>{};
  RelationshipsHandler handler;
  if (Result<void, SheetFailure> parsed = parse_part(archive, name, kMaxXlsxSmallPartBytes, handler); !parsed)
    return parsed.fault();
  return std::move(handler.relationships);
}

// The first relationship whose Type ends with `type_ending`. The pointer stays valid only while
// `all` lives.
const Relationship* of_type(const std::vector<Relationship>& all, std::string_view type_ending) {
  for (const Relationship& relationship : all)
    if (relationship.type.ends_with(type_ending)) return &relationship;
  return nullptr;
}

// The relationship id of the workbook's first sheet.
class WorkbookHandler : public PartHandler {
 public:
  std::string first_sheet;
  void start(std::string_view name, const char** attributes) override {
    // Takes the id of the first <sheet> that carries a non-empty one. If the first sheet has none,
    // the next sheet's id is taken.
    if (name == "sheet" && first_sheet.empty()) first_sheet = xml_attribute(attributes, "id");
  }
  void end(std::string_view) override {}
  void text(std::string_view) override {}
};

// Per cell style: the decimals of its percentage format, or -1 when it shows no percentage.
class StylesHandler : public PartHandler {
 public:
  std::vector<signed char> percent_styles;
  void start(std::string_view name, const char** attributes) override {
    // A numFmt is found only if it comes before the xf that uses it, since each xf looks its
    // format up as it starts. A later numFmt with the same id replaces an earlier one.
    if (name == "numFmt") {
      const std::string id(xml_attribute(attributes, "numFmtId"));
      if (std::optional<int> decimals = percent_decimals(xml_attribute(attributes, "formatCode")))
        percent_formats_.insert_or_assign(id, *decimals);
    } else if (name == "cellXfs") {
      in_cell_styles_ = true;
    } else if (name == "xf" && in_cell_styles_) {
      const std::string_view id = xml_attribute(attributes, "numFmtId");
      // Built-in format 9 ("0%") has 0 decimals and 10 ("0.00%") has 2. A custom numFmt with the
      // same id overrides them.
      int decimals = id == "9" ? 0 : id == "10" ? 2 : -1;
      if (const auto format = percent_formats_.find(id); format != percent_formats_.end())
        decimals = format->second;
      percent_styles.push_back(static_cast<signed char>(decimals));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_styles_ = false;
  }
  void text(std::string_view) override {}

 private:
  // By format id, looked up once per cell style: a styles part may hold hundreds of thousands of each.
  std::map<std::string, int, std::less<>> percent_formats_;
  bool in_cell_styles_ = false;
};

// The text of a string item: its <t> texts, phonetic runs (<rPh>) left out.
class StringItemText {
 public:
  void start(std::string_view name) {
    // Phonetic runs may nest, so they are counted; a <t> inside any of them is not taken. Any </t>
    // ends the taking.
    if (name == "rPh") ++phonetic_;
    if (name == "t" && phonetic_ == 0) in_text_ = true;
  }
  void end(std::string_view name) {
    if (name == "rPh" && phonetic_ > 0) --phonetic_;
    if (name == "t") in_text_ = false;
  }
  bool taking() const { return in_text_; }

 private:
  int phonetic_ = 0;
  bool in_text_ = false;
};

class SharedStringsHandler : public PartHandler {
 public:
  // `budget` is the builder the worksheet later fills, so shared strings and cells share one
  // kMaxSheetBytes.
  explicit SharedStringsHandler(SheetBuilder& budget) : budget_(budget) {}
  std::vector<std::string> strings;

  void start(std::string_view name, const char**) override {
    // Each <si> starts a fresh item, clearing what an earlier item gathered.
    if (name == "si") {
      in_item_ = true;
      item_.clear();
      text_ = {};
    } else if (in_item_) {
      text_.start(name);
    }
  }
  void end(std::string_view name) override {
    if (name != "si") {
      text_.end(name);
      return;
    }
    in_item_ = false;
    // The raw item is charged before it is unescaped. Each 7-byte escape form becomes at most 4
    // bytes, so the stored text never costs more than was charged.
    if (!budget_.hold(item_.size() + sizeof(std::string)))
      return fail(SheetFailure::too_large, "shared strings");
    strings.emplace_back(unescaped(item_, unescaped_));
  }
  void text(std::string_view piece) override {
    if (!in_item_ || !text_.taking()) return;
    // A piece must fit in the room still left after the text gathered so far. min() keeps the
    // subtraction from wrapping. For example, with room 100 and 90 bytes gathered, an 11-byte
    // piece fails.
    if (piece.size() > budget_.room() - std::min(budget_.room(), item_.size()))
      return fail(SheetFailure::too_large, "shared strings");
    item_ += piece;
  }

 private:
  SheetBuilder& budget_;
  bool in_item_ = false;
  StringItemText text_;
  std::string item_, unescaped_;
};

// Column number (0 for A) of a cell reference such as "AB12", and its row number when it has one.
bool parse_reference(std::string_view reference, std::size_t& column, std::size_t& row) {
  std::size_t at = 0, letters = 0;
  column = 0;
  // Takes up to three uppercase letters: "AB" gives 1 × 26 + 2 = 28, then 27 after the decrement.
  // Lowercase letters or a fourth letter leave characters unread, and the reference is refused.
  for (; at < reference.size() && reference[at] >= 'A' && reference[at] <= 'Z' && letters < 3;
       ++at, ++letters)
    column = column * 26 + static_cast<std::size_t>(reference[at] - 'A' + 1);
  if (letters == 0) return false;
  --column;
  row = 0;
  // Digits stop being taken once the row passes kMaxSheetRows, so leftover digits refuse the
  // reference. A row just past the limit gets through and is refused later by SheetBuilder::set.
  // "A" alone gives row 0, meaning no row.
  for (; at < reference.size() && reference[at] >= '0' && reference[at] <= '9' && row <= kMaxSheetRows; ++at)
    row = row * 10 + static_cast<std::size_t>(reference[at] - '0');
  return at == reference.size();
}

class WorksheetHandler : public PartHandler {
 public:
  WorksheetHandler(SheetBuilder& sheet, const std::vector<std::string>& strings,
                   const std::vector<signed char>& percent_styles)
      : sheet_(sheet), strings_(strings), percent_styles_(percent_styles) {}

  void start(std::string_view name, const char** attributes) override {
    if (xml_name_is(name, "c")) {
      start_cell(attributes);
    } else if (xml_name_is(name, "row")) {
      const std::string_view number = xml_attribute(attributes, "r");
      // A <row> without "r" follows the previous row. A malformed "r" gives whole()'s over-limit
      // value, and the first cell written there fails as too large.
      row_ = number.empty() ? row_ + 1 : whole(number);
      // Cells without a reference fill each row from column A.
      next_column_ = 0;
    } else if (in_cell_) {
      if (xml_name_is(name, "v")) in_value_ = true;
      if (xml_name_is(name, "is")) in_inline_ = true;
      // Inside <is>, element starts go to the inline text so that phonetic runs are skipped there
      // too.
      if (in_inline_) inline_text_.start(name);
    }
  }
  void end(std::string_view name) override {
    if (xml_name_is(name, "c")) {
      end_cell();
    } else if (in_cell_) {
      if (xml_name_is(name, "v")) in_value_ = false;
      if (xml_name_is(name, "is")) in_inline_ = false;
      if (in_inline_) inline_text_.end(name);
    }
  }
  void text(std::string_view piece) override {
    if (!in_value_ && !(in_inline_ && inline_text_.taking())) return;
    // Same bound as for shared strings, measured against the builder's remaining room.
    if (piece.size() > sheet_.room() - std::min(sheet_.room(), value_.size()))
      return fail(SheetFailure::too_large, "cell text");
    value_ += piece;
  }

 private:
  // A cell's type ("t"), told once at its start.
  enum class CellType { number, shared_string, boolean, string, as_written };

  // A missing or unknown type counts as a number. Error ("e") and date ("d") values are kept as
  // written.
  static CellType cell_type(std::string_view type) {
    if (type == "s") return CellType::shared_string;
    if (type == "b") return CellType::boolean;
    if (type == "inlineStr" || type == "str") return CellType::string;
    if (type == "e" || type == "d") return CellType::as_written;
    return CellType::number;
  }

  // A row or style number; past the sheet's rows when it is none.
  static std::size_t whole(std::string_view digits) {
    std::size_t value = 0;
    for (char c : digits) {
      // A non-digit, or a value already past kMaxSheetRows, gives kMaxSheetRows + 1 before the
      // value can overflow. An empty string gives 0.
      if (c < '0' || c > '9' || value > kMaxSheetRows) return kMaxSheetRows + 1;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
  }

  void start_cell(const char** attributes) {
    in_cell_ = true;
    value_.clear();
    inline_text_ = {};
    // The attributes in one pass, the first of each local name counting (as xml_attribute finds it).
    std::string_view type, style, reference;
    // The attributes come as name/value pairs ending at a null name. A default string_view's null
    // data marks a name not yet seen, so an empty first value still counts as seen.
    for (const char** at = attributes; at[0]; at += 2) {
      const std::string_view name = xml_local_name(at[0]);
      std::string_view* const value = xml_name_is(name, "t")   ? &type
                                      : xml_name_is(name, "s") ? &style
                                      : xml_name_is(name, "r") ? &reference
                                                               : nullptr;
      if (value && !value->data()) *value = at[1];
    }
    type_ = cell_type(type);
    const std::size_t style_index = style.empty() ? 0 : whole(style);
    // A style index past the table, including whole()'s over-limit value, shows no percentage.
    percent_decimals_ = style_index < percent_styles_.size() ? percent_styles_[style_index] : -1;
    column_ = next_column_;
    // A reference sets the column and, when it has digits, the row. Without one, the cell sits
    // right of the previous cell.
    if (!reference.empty()) {
      std::size_t row = 0;
      if (!parse_reference(reference, column_, row)) return fail(SheetFailure::corrupt, "cell reference");
      if (row != 0) row_ = row;
    }
    // Set from this cell's column, so a following cell without a reference lands next to it.
    next_column_ = column_ + 1;
  }

  void end_cell() {
    in_cell_ = in_value_ = in_inline_ = false;
    std::string_view text;
    switch (type_) {
      case CellType::shared_string: {
        const std::size_t index = whole(value_);
        // A shared-string cell with no value writes nothing, and an index past the table is
        // corrupt.
        if (value_.empty()) return;
        if (index >= strings_.size()) return fail(SheetFailure::corrupt, "shared string index");
        text = strings_[index];
        break;
      }
      case CellType::boolean:
        // "0" reads as FALSE and any other non-empty value as TRUE.
        text = value_.empty() ? "" : value_ == "0" ? "FALSE" : "TRUE";
        break;
      case CellType::string:
        text = unescaped(value_, converted_);
        break;
      case CellType::as_written:
        text = value_;
        break;
      case CellType::number:
        if (value_.empty()) break;
        // Under a percentage style, the value goes through percent_text with the style's decimals.
        // Otherwise it is kept as written when held_as_written accepts it, else rewritten by
        // held_number_text.
        if (percent_decimals_ < 0 && held_as_written(value_)) {
          text = value_;
          break;
        }
        converted_ =
            percent_decimals_ >= 0 ? percent_text(value_, percent_decimals_) : held_number_text(value_);
        text = converted_;
        break;
    }
    // Empty texts write nothing, so blank cells neither grow the sheet nor need a row.
    if (text.empty()) return;
    // Row 0 means no <row> number and no row in the reference.
    if (row_ == 0) return fail(SheetFailure::corrupt, "cell outside a row");
    // Sheet rows are 0-based in the builder, so row 1 is written to rows[0]. A refused set has
    // already released the builder's sheet.
    if (!sheet_.set(row_ - 1, column_, text)) fail(SheetFailure::too_large, "sheet");
  }

  SheetBuilder& sheet_;
  const std::vector<std::string>& strings_;
  const std::vector<signed char>& percent_styles_;
  std::size_t row_ = 0, column_ = 0, next_column_ = 0;
  bool in_cell_ = false, in_value_ = false, in_inline_ = false;
  StringItemText inline_text_;
  CellType type_ = CellType::number;
  int percent_decimals_ = -1;
  std::string value_;
  // Kept as a member so the `text` view into it stays valid until set() copies it.
  std::string converted_;  // a number's or an unescaped string's text
};

SheetResult read_archive(const ZipArchive& archive) {
  // The workbook part: where the package's relationships say, else where every writer puts it.
  Result<std::vector<Relationship>, SheetFailure> package = relationships(archive, "");
  if (!package) return package.fault();
  const Relationship* document = of_type(*package, "/officeDocument");
  // Without an officeDocument relationship, the usual location is assumed. A target climbing out
  // of the package resolves to "" and is refused just below.
  const std::string workbook = document ? resolve_target("", document->target) : "xl/workbook.xml";
  if (workbook.empty() || !archive.has(workbook)) return broken("no workbook part");

  WorkbookHandler sheets;
  if (Result<void, SheetFailure> parsed = parse_part(archive, workbook, kMaxXlsxSmallPartBytes, sheets);
      !parsed)
    return parsed.fault();
  Result<std::vector<Relationship>, SheetFailure> parts = relationships(archive, workbook);
  if (!parts) return parts.fault();
  const std::string folder = folder_of(workbook);
  std::string worksheet, shared_strings, styles;
  // When several relationships match a kind, the last one wins.
  for (const Relationship& relationship : *parts) {
    if (relationship.id == sheets.first_sheet) worksheet = resolve_target(folder, relationship.target);
    if (relationship.type.ends_with("/sharedStrings"))
      shared_strings = resolve_target(folder, relationship.target);
    if (relationship.type.ends_with("/styles")) styles = resolve_target(folder, relationship.target);
  }
  if (sheets.first_sheet.empty() || worksheet.empty() || !archive.has(worksheet))
    return broken("no first sheet");

  // Without a styles part, percent_styles stays empty and no cell shows a percentage.
  StylesHandler percent;
  if (!styles.empty() && archive.has(styles))
    if (Result<void, SheetFailure> parsed = parse_part(archive, styles, kMaxXlsxSmallPartBytes, percent);
        !parsed)
      return parsed.fault();
  // One builder bounds the shared strings (through hold) and the cells together.
  SheetBuilder sheet;
  SharedStringsHandler strings(sheet);
  if (!shared_strings.empty() && archive.has(shared_strings))
    if (Result<void, SheetFailure> parsed = parse_part(archive, shared_strings, kMaxXlsxPartBytes, strings);
        !parsed)
      return parsed.fault();
  // The handler keeps references into `strings` and `percent`, which stay alive until this
  // function returns.
  WorksheetHandler cells(sheet, strings.strings, percent.percent_styles);
  if (Result<void, SheetFailure> parsed = parse_part(archive, worksheet, kMaxXlsxPartBytes, cells); !parsed)
    return parsed.fault();
  // A refusal leaves the builder marked too large, so its emptied sheet is never returned as read.
  if (sheet.too_large()) return SheetFault{SheetFailure::too_large, "sheet"};
  // Only set() grows rows here, so the used range ends at the highest row holding a non-empty
  // cell.
  return sheet.take(sheet.rows());
}

}  // namespace

// Same reading as read_xlsx_bytes, from a file path; a failure to open the archive is mapped to a
// sheet failure.
SheetResult read_xlsx_file(const std::string& path) {
  Result<ZipArchive, ZipReadFailure> archive = ZipArchive::open_file(path);
  if (!archive) return sheet_fault(archive.fault());
  return read_archive(*archive);
}

SheetResult read_xlsx_bytes(std::string_view bytes) {
  Result<ZipArchive, ZipReadFailure> archive = ZipArchive::open_bytes(bytes);
  if (!archive) return sheet_fault(archive.fault());
  return read_archive(*archive);
}

}  // namespace yanzhou
