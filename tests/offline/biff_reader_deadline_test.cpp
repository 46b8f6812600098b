// A BIFF reader that stops answering: killed after its workbook's deadline, that workbook named, the next
// one read by a new reader; a stopped run or an exiting program ends the wait without waiting it out.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "jobs/controls/integration_page.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"
#include "offline/biff_reader_process.h"
#include "offline/store_integration.h"
#include "offline/workbook_reader.h"
#include "sessions/service_config.h"
#include "support/eventually.h"

namespace yanzhou {
namespace {

namespace fs = std::filesystem;
using testing::eventually;

// A folder of files that start like BIFF workbooks, read by the stand-in reader: "hang" in a name makes
// it stop answering on that file.
class HangingReader : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("yanzhou-reader-deadline-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    setenv("YANZHOU_XLS_READER", FAKE_XLS_READER, 1);
  }
  void TearDown() override {
    unsetenv("YANZHOU_XLS_READER");
    unsetenv("YANZHOU_READER_DEADLINE_SCALE");
    fs::remove_all(folder_);
  }
  std::vector<std::string> workbooks(std::initializer_list<const char*> names) const {
    std::vector<std::string> files;
    for (const char* name : names) {
      files.push_back((folder_ / name).string());
      std::ofstream(files.back(), std::ios::binary) << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    }
    return files;
  }
  // The process id of the stand-in once it hangs on `file`; 0 until then.
  static pid_t hanging_reader(const std::string& file) {
    std::ifstream in(file + ".hanging");
    pid_t pid = 0;
    return in >> pid ? pid : 0;
  }
  static bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }  // killed and reaped

  fs::path folder_;
};

TEST(ReaderDeadline, ScaledByTheFileSizeAndNeverUnderThirtySeconds) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  EXPECT_EQ(reader_deadline(0), seconds(30));
  EXPECT_GT(reader_deadline(1 << 20), seconds(30));
  EXPECT_GT(reader_deadline(kMaxSheetBytes), seconds(120));
  EXPECT_GT(reader_deadline(kMaxSheetBytes), reader_deadline(1 << 20));
  EXPECT_EQ(reader_deadline(0, 0.01), milliseconds(300));

  setenv("YANZHOU_READER_DEADLINE_SCALE", "0.05", 1);
  EXPECT_EQ(reader_deadline_scale_from_environment(), 0.05);
  for (const char* refused : {"2", "0", "-1", "soon"}) {
    setenv("YANZHOU_READER_DEADLINE_SCALE", refused, 1);
    EXPECT_EQ(reader_deadline_scale_from_environment(), 1) << refused;  // only ever shortened
  }
  unsetenv("YANZHOU_READER_DEADLINE_SCALE");
  EXPECT_EQ(reader_deadline_scale_from_environment(), 1);
}

TEST_F(HangingReader, KilledAfterTheDeadlineAndTheNextWorkbookRead) {
  const std::vector<std::string> files = workbooks({"first.xls", "hang.xls", "third.xls"});
  BiffReaderProcess reader(0.05);  // 1.5 s instead of 30
  SheetResult first = reader.read(files[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->cell(6, 0), "first");
  SheetResult hung = reader.read(files[1]);
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.fault().kind, SheetFailure::timed_out);
  EXPECT_EQ(sheet_failure_text(hung.fault()), "工作簿读取超时，无法读取");
  const pid_t pid = hanging_reader(files[1]);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(gone(pid));
  SheetResult third = reader.read(files[2]);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->cell(6, 0), "third");
  EXPECT_EQ(reader.starts(), 2);
}

// Through the integration, the deadline shortened by its setting: the hanging workbook is named, the
// others are merged.
TEST_F(HangingReader, TheIntegrationNamesTheWorkbookAndGoesOn) {
  const std::vector<std::string> files = workbooks({"a.xls", "hang.xls", "c.xls", "d.xls"});
  setenv("YANZHOU_READER_DEADLINE_SCALE", "0.05", 1);
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  IntegrationResult result = integrate_reports(table, files, nullptr, nullptr);
  ASSERT_EQ(result.unreadable.size(), 1u);
  EXPECT_EQ(result.unreadable[0].path, files[1]);
  EXPECT_EQ(result.unreadable[0].failure, SheetFailure::timed_out);
  EXPECT_EQ(result.files_read, 3u);
  ASSERT_EQ(table.row_count(), 3);
  EXPECT_EQ(table.cell_text(0, 1), "a");
  EXPECT_EQ(table.cell_text(1, 1), "c");
  EXPECT_EQ(table.cell_text(2, 1), "d");
  const pid_t pid = hanging_reader(files[1]);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(gone(pid));
}

// The full 30 s deadline: a run that ends well before it was ended by the stop.
TEST_F(HangingReader, TheStopMarkerEndsTheWait) {
  const std::vector<std::string> files = workbooks({"hang.xls", "next.xls"});
  std::atomic<bool> stop{false}, done{false};
  ResultTable table("整合列表框", std::vector<TableColumn>(7));
  IntegrationResult result;
  std::thread run([&] {
    result = integrate_reports(table, files, nullptr, [&] { return stop.load(); });
    done = true;
  });
  ASSERT_TRUE(eventually([&] { return hanging_reader(files[0]) > 0; }, 20));
  EXPECT_FALSE(done.load());
  stop = true;
  EXPECT_TRUE(eventually([&] { return done.load(); }, 10));
  run.join();
  EXPECT_TRUE(result.unreadable.empty());  // left unread, not named
  EXPECT_EQ(result.files_read, 0u);
  EXPECT_EQ(table.row_count(), 0);
  EXPECT_TRUE(gone(hanging_reader(files[0])));
}

// Closing the program during the wait: the run ends and no message names the workbook.
TEST_F(HangingReader, TheProgramsExitEndsTheWait) {
  const std::vector<std::string> files = workbooks({"hang.xls"});
  MemoryWindow window;
  JobControl jobs;
  window.queue_dialog_answer(folder_.string());
  start_store_integration(window, jobs, ServiceConfig{});
  ASSERT_TRUE(eventually([&] { return hanging_reader(files[0]) > 0; }, 20));
  EXPECT_TRUE(jobs.shut_down(std::chrono::seconds(10)));
  EXPECT_TRUE(window.messages().empty());
  EXPECT_TRUE(gone(hanging_reader(files[0])));
}

}  // namespace
}  // namespace yanzhou
