#include "tables/export_cells.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

TEST(ExportCells, FormulasAndNumbers) {
  const struct {
    const char* cell;
    bool formula;
  } cases[] = {
      {"=1+1", true},
      {"=HYPERLINK(\"http://example.com\",\"点我\")", true},
      {"@SUM(A1:A2)", true},
      {"+86 138", true},
      {"-连衣裙", true},
      {"\t=1", true},
      {"\r=1", true},
      {"\t5", true},  // a number only without the blank: the blank is what a reader may strip
      {"=", true},
      {"-", false},  // a lone sign runs nothing: the mark of no figure stays as it is
      {"+", false},
      {"--5", true},
      {"-5-", true},
      {"-1e", true},
      {"-.", true},
      {"-5%%", true},
      {"-2.5", false},
      {"+3", false},
      {"-0", false},
      {"-.5", false},
      {"-5.", false},
      {"-1.5%", false},
      {"+12%", false},
      {"-1e5", false},
      {"-1.5E-3", false},
      {"", false},
      {"连衣裙", false},
      {"a=b", false},
      {" =1", false},
      {"5", false},
      {"\n=1", false},  // a leading LF ends a line on its own: the tab text makes it a space, CSV quotes it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(reads_as_formula(c.cell), c.formula);
  }
}

TEST(ExportCells, OneLine) {
  const struct {
    const char* cell;
    const char* line;
  } cases[] = {
      {"", ""},         {"连衣裙", "连衣裙"},
      {"a\tb", "a b"},  {"第一行\r\n第二行", "第一行  第二行"},
      {"\r", " "},      {"\n\n", "  "},
      {"\ta\t", " a "}, {"a\vb", "a\vb"},  // other control characters break no line or field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    std::string out = "前";
    append_one_line(out, c.cell);
    EXPECT_EQ(out, std::string("前") + c.line);
  }
}

}  // namespace
}  // namespace yanzhou
