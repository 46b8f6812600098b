// A run killed while it writes a keyword: the database opens whole afterwards, with every keyword the run
// had committed and nothing of the one in flight.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_database.h"
#include "history/history_reader.h"
#include "history/history_recording.h"
#include "support/temp_path.h"

namespace yanzhou {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 500;    // more pages than the child's cache holds: some reach the log before the commit
constexpr int kKilledIn = 5;  // the keyword in flight when the child is killed (0-based)

// What the child tells the parent through the pipe.
struct Progress {
  enum class Kind : std::int32_t { committed, committing, failed };
  Kind kind;
  std::int32_t keyword;
  std::int32_t spilled = 0;  // committing: the pages the transaction wrote to the log before its commit
};

std::string asked(int k) {
  return "问" + std::to_string(k);
}
// A word only keyword k's rows have.
std::string own_word(int k, int r) {
  return "词" + std::to_string(k) + "-" + std::to_string(r);
}

HistoryLayout market_layout() {
  HistoryLayout layout;
  for (int c = 2; c <= 10; ++c) layout.figure_columns.push_back(c);
  return layout;
}

void tell(int pipe, Progress progress) {
  if (::write(pipe, &progress, sizeof progress) != sizeof progress) ::_exit(3);
}

// The child: keywords written one after the other through a run's recording. The commit hook, called
// on the recording's thread inside each keyword's transaction once all its rows are written, holds the
// transaction of keyword kKilledIn open for good.
[[noreturn]] void write_until_killed(const std::string& path, int pipe) {
  auto opened = HistoryDatabase::open(path);
  if (!opened) tell(pipe, {Progress::Kind::failed, -1}), ::_exit(1);
  HistoryDatabase* database = opened->get();
  database->execute("PRAGMA cache_size=10");
  struct Hook {
    sqlite3* db;
    int pipe;
    int keyword = 0;
  } hook{database->handle(), pipe};
  sqlite3_commit_hook(
      database->handle(),
      [](void* data) {
        auto* held = static_cast<Hook*>(data);
        int spilled = 0, most = 0;
        sqlite3_db_status(held->db, SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &most, 1);
        if (held->keyword++ == kKilledIn) {
          tell(held->pipe, {Progress::Kind::committing, kKilledIn, spilled});
          for (;;) ::pause();
        }
        return 0;
      },
      &hook);
  HistoryRecording recording(
      std::move(*opened), {HistorySource::market, "2026-12-01", "1", "2026-12-01", "2026-12-01", "0", "卖家"},
      market_layout());
  for (int k = 0;; ++k) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < kRows; ++r)
      rows.push_back({"1", own_word(k, r), std::to_string(k * 1000 + r), "20", "3.5%", "12.5%", "300", "0.85",
                      "1.20%", "0.5", "—"});
    if (!recording.hand_over(asked(k), std::move(rows))) tell(pipe, {Progress::Kind::failed, k}), ::_exit(1);
    if (k > 0) tell(pipe, {Progress::Kind::committed, k - 1});  // handing k over waited for k - 1
  }
}

TEST(HistoryCrashTest, AKilledRunLosesOnlyTheKeywordInFlight) {
  const fs::path folder = testing::temp_path("yanzhou-history-crash");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "history.db").string();
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(pipe[0]);
    write_until_killed(path, pipe[1]);
  }
  ::close(pipe[1]);
  int last_committed = -1, spilled = 0;
  bool committing = false, failed = false;
  auto hear = [&](const Progress& progress) {
    if (progress.kind == Progress::Kind::committed)
      last_committed = std::max(last_committed, progress.keyword);
    if (progress.kind == Progress::Kind::committing) committing = true, spilled = progress.spilled;
    failed = failed || progress.kind == Progress::Kind::failed;
  };
  Progress progress{};
  while (!(committing && last_committed == kKilledIn - 1) &&
         ::read(pipe[0], &progress, sizeof progress) == sizeof progress)
    hear(progress);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  while (::read(pipe[0], &progress, sizeof progress) == sizeof progress)
    hear(progress);  // told before it died
  ::close(pipe[0]);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(committing);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Handing over the keyword after the one in flight waited for it: it was never told committed.
  EXPECT_EQ(last_committed, kKilledIn - 1);
  EXPECT_GT(spilled, 0)
      << spilled;  // the log holds pages of the keyword in flight, with no commit after them

  auto opened = HistoryDatabase::open(path);
  ASSERT_TRUE(opened);
  HistoryDatabase& database = **opened;
  HistoryStatement check(database, "PRAGMA integrity_check");
  auto checked = check.step();
  ASSERT_TRUE(checked && *checked);
  EXPECT_EQ(check.text(0), "ok");
  check.reset();
  for (int k = 0; k <= kKilledIn + 1; ++k) {
    SCOPED_TRACE(k);
    for (int r : {0, kRows - 1}) {
      auto points = keyword_history(database, HistorySource::market, own_word(k, r));
      ASSERT_TRUE(points);
      if (k >= kKilledIn) {
        EXPECT_TRUE(points->empty());
        continue;
      }
      ASSERT_EQ(points->size(), 1u);
      EXPECT_EQ((*points)[0].asked, asked(k));
      EXPECT_EQ((*points)[0].cells[0], std::to_string(k * 1000 + r));
    }
  }
  const std::string count_sql =
      "SELECT (SELECT COUNT(*) FROM record), (SELECT COUNT(*) FROM ask),"
      " (SELECT COUNT(*) FROM word WHERE text LIKE '" +
      own_word(kKilledIn, 0).substr(0, own_word(kKilledIn, 0).size() - 1) + "%')";
  HistoryStatement counts(database, count_sql.c_str());
  auto counted = counts.step();
  ASSERT_TRUE(counted && *counted);
  EXPECT_EQ(counts.integer(0), kKilledIn * kRows);
  EXPECT_EQ(counts.integer(1), kKilledIn);
  EXPECT_EQ(counts.integer(2), 0);  // nor the words it interned
  fs::remove_all(folder);
}

}  // namespace
}  // namespace yanzhou
