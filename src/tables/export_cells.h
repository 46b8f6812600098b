#pragma once
// What a cell's text becomes in the tab text, the comma-separated text and the clipboard copy, so that a
// file keeps its rows and columns and a spreadsheet program shows a keyword instead of running it.

#include <string>
#include <string_view>

namespace yanzhou {

// Appends `cell` with every tab, CR and LF replaced by a space: the tab text and the copied lines have no
// quoting, so any of them would start a new field or line.
void append_one_line(std::string& out, std::string_view cell);

// Whether a spreadsheet program could take `cell` for a formula: it starts with '=', '+', '-', '@', a tab
// or a CR and is not a number (an optional sign, digits with an optional fraction and exponent, an
// optional '%': "-2.5", "+3" and "-1.5%" stay as they are) or a lone sign ("-", the mark of no figure).
bool reads_as_formula(std::string_view cell);

// Put before such a cell, it makes the spreadsheet program show the text as it is.
inline constexpr char kFormulaGuard = '\'';

}  // namespace yanzhou
