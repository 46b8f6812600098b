#include "offline/html_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/charset.h"
#include "base/html_charset.h"
#include "base/text.h"
#include "offline/text_file.h"

namespace yanzhou {
namespace {

void append_code_point(std::string& out, unsigned long cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Cell text: tags dropped (a <br> is a blank), entities decoded, runs of white space made one blank.
std::string cell_text(std::string_view html) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    char c = html[i];
    if (c == '<') {
      std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      if (ascii_istarts_with(html.substr(i), "<br")) blank = true;
      i = end;
      continue;
    }
    if (c == '&') {
      std::size_t end = html.substr(0, std::min(html.size(), i + 11)).find(';', i);
      if (end != std::string_view::npos) {
        std::string_view name = html.substr(i + 1, end - i - 1);
        std::string decoded;
        if (name == "amp")
          decoded = "&";
        else if (name == "lt")
          decoded = "<";
        else if (name == "gt")
          decoded = ">";
        else if (name == "quot")
          decoded = "\"";
        else if (name == "apos")
          decoded = "'";
        else if (name == "nbsp")
          decoded = " ";
        else if (name.starts_with("#x") || name.starts_with("#X"))
          append_code_point(decoded, std::strtoul(std::string(name.substr(2)).c_str(), nullptr, 16));
        else if (name.starts_with('#'))
          append_code_point(decoded, std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10));
        if (!decoded.empty()) {
          if (blank && !out.empty()) out.push_back(' ');
          blank = false;
          out += decoded;
          i = end;
          continue;
        }
      }
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return std::string(trim_blanks(out));
}

}  // namespace

std::string decode_html(std::string_view bytes) {
  // Converted when a meta tag declares a character set the converter knows; else read as a text file.
  if (!meta_charset_label(bytes).empty()) {
    std::string page(bytes);
    std::string decoded = decode_by_meta_charset(page);
    if (decoded != page) return decoded;
  }
  return decode_text_file(bytes);
}

namespace {

// Where `needle` (lower case) first stands in `text` from `from` on, letter case ignored.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from = 0) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at)
    if (ascii_istarts_with(text.substr(at), needle)) return at;
  return std::string_view::npos;
}

}  // namespace

// One pass over the tags after the first <table: a <tr> starts a row; a <td> or <th> starts a cell that
// runs to the next cell, row or table tag; other tags stay inside the cell's text. Every search starts
// where the last one stopped, so the time is linear in the document whatever its tags leave unclosed.
// The sheet grows within the limits of every workbook; a colspan's blank cells count like any others.
SheetResult html_table_sheet(std::string_view html) {
  SheetBuilder sheet;
  std::size_t pos = 0;
  for (;; ++pos) {  // the first <table, whatever its letter case
    pos = html.find('<', pos);
    if (pos == std::string_view::npos) return sheet.take(0);
    if (ascii_istarts_with(html.substr(pos), "<table")) break;
  }
  pos += 6;
  bool in_row = false;
  std::size_t cell_start = std::string::npos;  // where the open cell's text begins
  std::size_t span = 1;
  auto close_cell = [&](std::size_t end) {
    if (cell_start == std::string::npos) return;
    if (sheet.add_cell(cell_text(html.substr(cell_start, end - cell_start)))) sheet.add_blank_cells(span - 1);
    cell_start = std::string::npos;
  };
  auto close_row = [&](std::size_t end) {
    if (in_row) close_cell(end);
    in_row = false;
    cell_start = std::string::npos;
  };
  while (!sheet.too_large()) {
    std::size_t open = html.find('<', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = html.find('>', open);
    if (close == std::string_view::npos) break;  // no tag can follow
    std::size_t name_start = open + 1 + (html[open + 1] == '/' ? 1 : 0);
    std::size_t name_end = name_start;
    while (name_end < close && std::isalnum(static_cast<unsigned char>(html[name_end]))) ++name_end;
    std::string_view name = html.substr(name_start, name_end - name_start);
    bool closing = name_start == open + 2;
    pos = close + 1;
    if (closing && ascii_iequals(name, "table")) {
      close_row(open);
      break;
    }
    if (ascii_iequals(name, "tr")) {
      close_row(open);
      in_row = !closing && sheet.add_row();
    } else if ((ascii_iequals(name, "td") || ascii_iequals(name, "th")) && in_row) {
      close_cell(open);
      if (closing) continue;
      cell_start = close + 1;
      span = 1;
      std::string_view attributes = html.substr(name_end, close - name_end);
      if (std::size_t colspan = find_ignoring_case(attributes, "colspan");
          colspan != std::string_view::npos) {
        std::size_t digits = attributes.find_first_of("0123456789", colspan);
        if (digits != std::string_view::npos) {  // 1 to 256 columns, as the spreadsheet programs take it
          std::size_t value = 0;
          for (; digits < attributes.size() && std::isdigit(static_cast<unsigned char>(attributes[digits]));
               ++digits)
            value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(attributes[digits] - '0'),
                                          kMaxSheetColumns);
          span = std::max<std::size_t>(value, 1);
        }
      }
    }
  }
  close_row(html.size());
  if (sheet.too_large()) return Fault<SheetFailure>{SheetFailure::too_large, {}};
  return sheet.take(sheet.rows());
}

}  // namespace yanzhou
