/*
 * Checks export_text, which renders a table as tab-separated lines where every field, the last
 * included, ends in a tab and each line in CRLF. It also checks to_gb18030 and write_export_file,
 * which writes the converted text so that a failed write leaves the old file whole. A new file
 * takes its mode from the umask, while a replaced one keeps its own.
 */
#include "tables/table_export.h"
#include "support/temp_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace yanzhou {
namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(TableExport, TextOfEveryColumn) {
  ResultTable table("t", {{"编号", 50}, {"关键词", 0}, {"搜索人气↓", 100}});
  // A table with no rows still exports its header line.
  EXPECT_EQ(export_text(table), "编号\t关键词\t搜索人气↓\t\r\n");
  table.append_row(std::vector<std::string>{"1", "连衣裙", "12"});
  // A row given one value exports empty fields for the other columns, each still followed by its
  // tab.
  table.append_row("2");
  EXPECT_EQ(export_text(table), "编号\t关键词\t搜索人气↓\t\r\n1\t连衣裙\t12\t\r\n2\t\t\t\r\n");
}

// Each row stays one line and each field its column; a field that could run as a formula is guarded.
TEST(TableExport, FieldsKeepTheirPlaceAndFormulasDoNotRun) {
  ResultTable table("t", {{"编号", 50}, {"关键词", 100}, {"涨幅", 70}});
  table.append_row(std::vector<std::string>{"1", "连衣裙\t长款", "-2.5"});
  table.append_row(std::vector<std::string>{"2", "第一行\r\n第二行", "+3"});
  table.append_row(std::vector<std::string>{"3", "=HYPERLINK(\"http://example.com\")", "-1.5%"});
  table.append_row(std::vector<std::string>{"4", "\t=1+1", "-"});
  // A lone CR is guarded first and then blanked, giving "' ".
  table.append_row(std::vector<std::string>{"5", "@SUM(A1)", "\r"});
  EXPECT_EQ(export_text(table),
            "编号\t关键词\t涨幅\t\r\n"
            "1\t连衣裙 长款\t-2.5\t\r\n"
            "2\t第一行  第二行\t+3\t\r\n"
            "3\t'=HYPERLINK(\"http://example.com\")\t-1.5%\t\r\n"
            "4\t' =1+1\t-\t\r\n"
            "5\t'@SUM(A1)\t' \t\r\n");
}

TEST(TableExport, WritesGb18030AndReplacesWhole) {
  EXPECT_EQ(to_gb18030("a连衣裙b€"),
            "a\xC1\xAC\xD2\xC2\xC8\xB9"
            "b\xA2\xE3");
  EXPECT_EQ(to_gb18030("\xF0\x9F\x98\x80"), "\x94\x39\xFC\x36");  // outside GBK: nothing is lost
  std::string dir = testing::temp_path("yanzhou-export-test");
  std::filesystem::create_directories(dir);
  std::string path = dir + "/表.xls";
  ASSERT_TRUE(write_export_file(path, "编号\t\r\n"));
  // The file holds GB18030 bytes, not the UTF-8 passed in.
  EXPECT_EQ(read_bytes(path), "\xB1\xE0\xBA\xC5\t\r\n");
  ASSERT_TRUE(write_export_file(path, "a\t\r\n"));
  // The shorter text leaves none of the longer old content behind, so the file is replaced whole,
  // not overwritten in place.
  EXPECT_EQ(read_bytes(path), "a\t\r\n");
  // A folder that cannot be written: a message, and the old file is still whole.
  if (geteuid() != 0) {
    chmod(dir.c_str(), 0500);
    // The kind is cannot_create even though the target file exists, because the folder itself
    // refuses a new file.
    EXPECT_EQ(write_export_file(path, "b\t\r\n").fault().kind, ExportFailure::cannot_create);
    // Write permission is restored so the old file can be read and remove_all can clean up.
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(read_bytes(path), "a\t\r\n");
  }
  auto missing = write_export_file(dir + "/no-such-folder/x.xls", "b");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.fault().kind, ExportFailure::cannot_create);
  // The message joins the fixed text with the system's error text.
  EXPECT_EQ(export_failure_text(missing.fault()), "无法在该文件夹中写入文件：No such file or directory");
  std::filesystem::remove_all(dir);
}

// A new file gets the mode any new file gets under the user's umask; a replaced one keeps its own.
TEST(TableExport, NewFilesFollowTheUmask) {
  std::string dir = testing::temp_path("yanzhou-export-mode");
  std::filesystem::create_directories(dir);
  struct stat info {};
  for (mode_t mask : {mode_t{077}, mode_t{022}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    std::string path = dir + "/new" + std::to_string(mask) + ".xls";
    mode_t old = umask(mask);
    bool written = write_export_file(path, "a").ok();
    umask(old);
    ASSERT_TRUE(written);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Each mask clears its bits from 0666. For 022 that gives 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  }
  std::string kept = dir + "/kept.xls";
  ASSERT_TRUE(write_export_file(kept, "a"));
  chmod(kept.c_str(), 0640);
  ASSERT_TRUE(write_export_file(kept, "b"));
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  // Replacing the file keeps the 0640 set by hand rather than taking 0666 less the umask.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace yanzhou
