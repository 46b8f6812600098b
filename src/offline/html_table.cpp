#include "offline/html_table.h"

#include <algorithm>
#include <cstdlib>

#include "base/charset.h"
#include "base/text.h"
#include "offline/text_file.h"
#include "web/fetch_page.h"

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
      std::size_t end = html.find(';', i);
      if (end != std::string_view::npos && end - i <= 10) {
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

Sheet html_table_sheet(std::string_view html) {
  Sheet sheet;
  std::string lower = ascii_lowercase(html);
  std::size_t table = lower.find("<table");
  if (table == std::string::npos) return sheet;
  std::size_t table_end = lower.find("</table", table);
  if (table_end == std::string::npos) table_end = lower.size();
  for (std::size_t row = lower.find("<tr", table); row != std::string::npos && row < table_end;) {
    std::size_t next_row = lower.find("<tr", row + 3);
    std::size_t row_end = std::min({next_row, table_end, lower.find("</tr", row)});
    std::vector<std::string> cells;
    for (std::size_t pos = row; pos < row_end;) {
      std::size_t td = lower.find("<td", pos), th = lower.find("<th", pos);
      std::size_t cell = std::min(td, th);
      if (cell == std::string::npos || cell >= row_end) break;
      std::size_t open_end = lower.find('>', cell);
      if (open_end == std::string::npos || open_end >= row_end) break;
      std::size_t close = std::min({lower.find("</td", open_end), lower.find("</th", open_end),
                                    lower.find("<td", open_end), lower.find("<th", open_end), row_end});
      std::string_view attributes = std::string_view(lower).substr(cell, open_end - cell);
      int span = 1;
      if (std::size_t colspan = attributes.find("colspan"); colspan != std::string_view::npos) {
        std::size_t digits = attributes.find_first_of("0123456789", colspan);
        if (digits != std::string_view::npos)
          span = std::max(1, std::min(256, std::atoi(attributes.data() + digits)));
      }
      cells.push_back(cell_text(html.substr(open_end + 1, close - open_end - 1)));
      for (int extra = 1; extra < span; ++extra) cells.emplace_back();
      pos = close;
    }
    sheet.rows.push_back(std::move(cells));
    row = next_row;
  }
  sheet.used_rows = sheet.rows.size();
  return sheet;
}

}  // namespace yanzhou
