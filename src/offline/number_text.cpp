#include <cmath>
#include <cstdio>

#include "offline/workbook_reader.h"

namespace yanzhou {

std::string number_text(double value) {
  if (!std::isfinite(value)) return "0";
  char text[40];
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.15g", value);
  }
  return text;
}

}  // namespace yanzhou
