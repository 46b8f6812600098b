#include "history/keyword_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_path.h"

namespace yanzhou {
namespace {

namespace fs = std::filesystem;

HistoryRun market_run() {
  return {HistorySource::market, "2026-12-01", "7", "2026-11-24", "2026-11-30", "2", "卖家甲"};
}

HistoryLayout market_layout() {
  HistoryLayout layout;
  for (int c = 2; c <= 10; ++c) layout.figure_columns.push_back(c);
  return layout;
}

class KeywordHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  // The first run is refused with the text of the failure opening the database gives; the runs after it
  // are refused without a word, and history is off.
  void expect_one_message_then_off(const std::string& first_words) {
    Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> opened = HistoryDatabase::open(path_);
    ASSERT_FALSE(opened);
    KeywordHistory history(path_, [] { return std::string("2026-12-01"); });
    KeywordHistory::Start first = history.start(market_run(), market_layout());
    EXPECT_FALSE(first.recording);
    EXPECT_EQ(first.message, history_failure_text(opened.fault()));
    EXPECT_TRUE(first.message.starts_with(first_words)) << first.message;
    EXPECT_FALSE(history.enabled());
    KeywordHistory::Start second = history.start(market_run(), market_layout());
    EXPECT_FALSE(second.recording);
    EXPECT_EQ(second.message, "");
  }

  // Runs `check` without the power to override file permissions: in a child process of the user nobody
  // when the tests run as root.
  void unprivileged(const std::function<void()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      check();
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged check failed (its output is above)";
  }

  const fs::path folder_ = testing::temp_path("yanzhou-keyword-history");
  const std::string path_ = (folder_ / "history.db").string();
};

TEST_F(KeywordHistoryTest, ADamagedFileIsToldOnceAndHistoryStaysOff) {
  std::ofstream(path_, std::ios::binary) << std::string(8192, 'x');
  expect_one_message_then_off("关键词历史数据库已损坏或不可识别，本次运行不记录历史，采集照常进行");
}

TEST_F(KeywordHistoryTest, AReadOnlyFolderIsToldOnceAndHistoryStaysOff) {
  {
    auto made = HistoryDatabase::open(path_);  // the seller's history from before
    ASSERT_TRUE(made);
  }
  fs::permissions(path_, fs::perms::all);
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  unprivileged(
      [&] { expect_one_message_then_off("关键词历史数据库无法写入，本次运行不记录历史，采集照常进行"); });
}

}  // namespace
}  // namespace yanzhou
