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
  std::string text(bytes);
  std::string decoded = decode_by_meta_charset(text);  // converted when a meta tag declares a character set
  return decoded != text ? decoded : decode_text_file(bytes);
}

// One pass over the tags after the first <table: a <tr> starts a row; a <td> or <th> starts a cell that
// runs to the next cell, row or table tag; other tags stay inside the cell's text. Every search starts
// where the last one stopped, so the time is linear in the document whatever its tags leave unclosed.
Sheet html_table_sheet(std::string_view html) {
  Sheet sheet;
  std::string lower = ascii_lowercase(html);
  std::size_t pos = lower.find("<table");
  if (pos == std::string::npos) return sheet;
  pos += 6;
  std::vector<std::string> cells;
  bool in_row = false;
  std::size_t cell_start = std::string::npos;  // where the open cell's text begins
  int span = 1;
  auto close_cell = [&](std::size_t end) {
    if (cell_start == std::string::npos) return;
    cells.push_back(cell_text(html.substr(cell_start, end - cell_start)));
    for (int extra = 1; extra < span; ++extra) cells.emplace_back();
    cell_start = std::string::npos;
  };
  auto close_row = [&](std::size_t end) {
    close_cell(end);
    if (in_row) sheet.rows.push_back(std::move(cells));
    cells.clear();
    in_row = false;
  };
  for (;;) {
    std::size_t open = lower.find('<', pos);
    if (open == std::string::npos) break;
    std::size_t close = lower.find('>', open);
    if (close == std::string::npos) break;  // no tag can follow
    std::size_t name_start = open + 1 + (lower[open + 1] == '/' ? 1 : 0);
    std::size_t name_end = name_start;
    while (name_end < close && std::isalnum(static_cast<unsigned char>(lower[name_end]))) ++name_end;
    std::string_view name = std::string_view(lower).substr(name_start, name_end - name_start);
    bool closing = name_start == open + 2;
    pos = close + 1;
    if (name == "table" && closing) {
      close_row(open);
      break;
    }
    if (name == "tr") {
      close_row(open);
      in_row = !closing;
    } else if ((name == "td" || name == "th") && in_row) {
      close_cell(open);
      if (closing) continue;
      cell_start = close + 1;
      span = 1;
      std::string_view attributes = std::string_view(lower).substr(name_end, close - name_end);
      if (std::size_t colspan = attributes.find("colspan"); colspan != std::string_view::npos) {
        std::size_t digits = attributes.find_first_of("0123456789", colspan);
        if (digits != std::string_view::npos)
          span = std::max(1, std::min(256, std::atoi(attributes.data() + digits)));
      }
    }
  }
  close_row(html.size());
  sheet.used_rows = sheet.rows.size();
  return sheet;
}

}  // namespace yanzhou
