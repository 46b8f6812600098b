#pragma once
// The text of a number cell in the XML workbooks (.xlsx and SpreadsheetML 2003), which keep a number as the
// digits it was written with: those digits when they are a plain decimal of at most 15 significant
// digits (what the program's own export and most writers put there), else the number's text as the BIFF
// reader gives it. A percentage format shows the hundredfold with the format's decimals and a percent
// sign, as the spreadsheet program shows it ("0.0523" in "0.00%" -> "5.23%").

#include <optional>
#include <string>
#include <string_view>

namespace yanzhou {

std::string held_number_text(std::string_view digits);
// Whether held_number_text gives `digits` back as they are (a plain decimal of at most 15 significant
// digits): a reader then keeps them without a string of its own.
bool held_as_written(std::string_view digits);
std::string percent_text(std::string_view digits, int decimals);

// The decimals of a number format that shows a percentage ("0.00%" -> 2, "0%" -> 0), from its first
// section; nothing for any other format.
std::optional<int> percent_decimals(std::string_view format_code);

}  // namespace yanzhou
