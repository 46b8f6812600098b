// Archives read back by Python's zipfile module: whole and piecewise members, and a member past 4 GiB
// with one behind it, whose sizes and place need the zip64 records.

#include "tables/zip_writer.h"

#include "tables/table_export.h"
#include "tables/xlsx_workbook.h"

#include "python_json.h"
#include "support/temp_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace yanzhou {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The zip path is quoted as in the export tests, and python_json's parsed list of members is
// returned.
json read_zip(const std::string& path) {
  return python_json("/usr/bin/python3 " READ_ZIP_SCRIPT " '" + path + "'");
}

std::string temporary(const std::string& name) {
  return testing::temp_path(name).string();
}

TEST(ZipWriter, MembersWholeAndInPieces) {
  const std::string path = temporary("yanzhou-zip-test.zip");
  // The test owns the descriptor and closes it itself after both writers are gone.
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  std::string pieces;
  {
    ZipWriter zip(fd);
    // add writes a whole member at once, while begin, write and end stream one member in pieces.
    EXPECT_TRUE(zip.add("a.xml", "<a/>"));
    EXPECT_TRUE(zip.add("empty", ""));
    EXPECT_TRUE(zip.begin("dir/b.txt"));
    for (int i = 0; i < 20000; ++i) {
      // i * 7919 % 100003 gives varied numbers, so the 20000 lines are not one repeated string.
      const std::string piece = "行 " + std::to_string(i * 7919 % 100003) + "\n";
      pieces += piece;
      EXPECT_TRUE(zip.write(piece));
    }
    EXPECT_TRUE(zip.end());
    const auto ended = zip.end();  // no member open: refused, and the archive is not finished after it
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.fault().kind, ZipFailure::no_member);
    const auto finished = zip.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.fault().kind, ZipFailure::no_member);  // the first fault stays
  }
  {
    ::ftruncate(fd, 0);
    ::lseek(fd, 0, SEEK_SET);
    // The file is emptied and rewound first, so the archive read back is this second one, whose
    // third member receives all the pieces in one write.
    ZipWriter zip(fd);
    ASSERT_TRUE(zip.add("a.xml", "<a/>") && zip.add("empty", "") && zip.begin("dir/b.txt") &&
                zip.write(pieces) && zip.end() && zip.finish());
  }
  ::close(fd);
  const json members = read_zip(path);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0]["name"], "a.xml");
  EXPECT_EQ(members[0]["tail"], "3c612f3e");
  EXPECT_EQ(members[1]["size"], 0);
  EXPECT_EQ(members[2]["name"], "dir/b.txt");
  EXPECT_EQ(members[2]["size"], pieces.size());
  // Less than half the size once packed, so the member is compressed, not stored.
  EXPECT_LT(members[2]["packed"].get<std::size_t>(), pieces.size() / 2);
  for (const json& member : members) {
    EXPECT_TRUE(member["crc_ok"].get<bool>()) << member;
    // The reader got back as many bytes as each member's recorded size.
    EXPECT_EQ(member["read"], member["size"]);
  }
  fs::remove(path);
}

// A write the file refuses is a write fault with the system's text, and the export's message carries it.
TEST(ZipWriter, AFailedWriteNamesTheSystemsText) {
  const std::string path = temporary("yanzhou-zip-read-only.zip");
  // Creates an empty file, which is then opened read-only so that every write fails with EBADF.
  std::ofstream(path) << "";
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    ZipWriter zip(fd);
    const auto added = zip.add("a.xml", "<a/>");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.fault().kind, ZipFailure::cannot_write);
    EXPECT_EQ(zip_failure_text(added.fault()), std::strerror(EBADF));
  }
  // The workbook writer on the same descriptor reports cannot_write, with its message prefixed to
  // the system's text.
  const auto written = write_xlsx(fd, TableSnapshot{}, {});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.fault().kind, ExportFailure::cannot_write);
  EXPECT_EQ(export_failure_text(written.fault()), std::string("写入文件失败：") + std::strerror(EBADF));
  ::close(fd);
  fs::remove(path);
}

TEST(ZipWriter, AMemberPast4GiB) {
  const std::string path = temporary("yanzhou-zip64-test.zip");
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // 12345 bytes past 2^32, so the size fields no longer fit in 32 bits.
  constexpr std::uint64_t kBig = (std::uint64_t{1} << 32) + 12345;
  {
    ZipWriter zip(fd);
    ASSERT_TRUE(zip.begin("big.bin"));
    // A 4 MiB block of zeros, written repeatedly.
    const std::string zeros(1 << 22, '\0');
    // Four bytes are held back for "tail", so the member totals exactly kBig.
    std::uint64_t left = kBig - 4;
    while (left > 0) {
      // The last chunk is shorter than the block.
      const std::size_t n = std::min<std::uint64_t>(left, zeros.size());
      ASSERT_TRUE(zip.write(std::string_view(zeros).substr(0, n)));
      left -= n;
    }
    ASSERT_TRUE(zip.write("tail") && zip.end());
    // This member starts past 4 GiB, so its offset also needs the zip64 records. finish runs only
    // if the add succeeded, and finished holds whichever fault came first.
    auto finished = zip.add("after.txt", "behind the big one");
    if (finished) finished = zip.finish();
    ASSERT_TRUE(finished) << zip_failure_text(finished.fault());
  }
  ::close(fd);
  const json members = read_zip(path);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]["size"], kBig);
  EXPECT_EQ(members[0]["read"], kBig);
  // The first 24 hex digits are skipped, leaving the member's last four bytes.
  EXPECT_EQ(members[0]["tail"].get<std::string>().substr(24), "7461696c");  // "tail"
  EXPECT_EQ(members[1]["name"], "after.txt");
  for (const json& member : members) EXPECT_TRUE(member["crc_ok"].get<bool>()) << member;
  fs::remove(path);
}

}  // namespace
}  // namespace yanzhou
