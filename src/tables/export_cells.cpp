/*
 * Keeps exported cell text from breaking the row and column layout and from being run as a
 * formula. append_one_line flattens a cell to one line, and reads_as_formula decides whether a
 * cell needs kFormulaGuard in front, letting signed figures through by way of is_number.
 */
#include "tables/export_cells.h"

namespace yanzhou {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

// The whole text is a decimal number as the program reads figures, a percentage included.
bool is_number(std::string_view text) {
  // Dropping the trailing '%' first lets "-1.5%" be checked as "-1.5".
  if (text.ends_with('%')) text.remove_suffix(1);
  std::size_t at = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
  const std::size_t whole_start = at;
  at = skip_digits(text, at);
  std::size_t digits = at - whole_start;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_start = at + 1;
    at = skip_digits(text, fraction_start);
    digits += at - fraction_start;
  }
  // There must be at least one digit on either side of the point: "+.5" passes, "-." does not.
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t end = skip_digits(text, exponent);
    // "1e" or "1e+" has no exponent digits and is no number.
    if (end == exponent) return false;
    at = end;
  }
  return at == text.size();
}

}  // namespace

void append_one_line(std::string& out, std::string_view cell) {
  std::size_t plain_from = 0;
  // Each tab, CR or LF becomes its own space: "a\r\nb" gives "a  b" with two spaces.
  for (std::size_t at = cell.find_first_of("\t\r\n"); at != std::string_view::npos;
       at = cell.find_first_of("\t\r\n", at + 1)) {
    out.append(cell.substr(plain_from, at - plain_from));
    out += ' ';
    plain_from = at + 1;
  }
  out.append(cell.substr(plain_from));
}

bool reads_as_formula(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '+':
    case '-':
      return cell.size() > 1 && !is_number(cell);  // a lone sign (the "no figure" mark "-") runs nothing
    default:
      return false;
  }
}

}  // namespace yanzhou
