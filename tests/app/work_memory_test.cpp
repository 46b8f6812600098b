// The seller's work kept between starts: boxes, choices and the export folder written to the settings
// file and found again by a window made anew; nothing else is written there.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "app/work_memory.h"
#include "gui_helpers.h"
#include "jobs/controls/market_page.h"

namespace yanzhou::testing {
namespace {

TEST(WorkMemory, BoxesChoicesAndExportFolderKeptAcrossStarts) {
  QTemporaryDir folder;
  const QString file = folder.filePath("yanzhou.ini");
  const QString exports = folder.filePath("exports");
  QDir().mkpath(exports);
  {
    TestWindow window("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9", file);
    EXPECT_EQ(window->work_memory().export_folder("/fallback"), "/fallback");
    window->findChild<QPlainTextEdit*>("编辑框2")->setPlainText("连衣裙\n半身裙");
    window->findChild<QPlainTextEdit*>("编辑框22")->setPlainText("儿童");
    window->findChild<QComboBox*>("组合框9")->setCurrentIndex(2);
    window->findChild<QComboBox*>("组合框10")->setCurrentIndex(1);
    window->findChild<QComboBox*>("组合框27")->setCurrentIndex(0);
    window->work_memory().remember_export(exports + "/关键词.xls");
  }  // closed before its save was due: saved on the way out
  {
    TestWindow window("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9", file);
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("编辑框2")->toPlainText(), "连衣裙\n半身裙");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("编辑框22")->toPlainText(), "儿童");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("地域编辑框")->toPlainText(), "");
    EXPECT_EQ(window->findChild<QComboBox*>("组合框9")->currentIndex(), 2);
    EXPECT_EQ(window->findChild<QComboBox*>("组合框10")->currentIndex(), 1);
    EXPECT_EQ(window->findChild<QComboBox*>("组合框27")->currentIndex(), 0);
    EXPECT_EQ(window->findChild<QComboBox*>("组合框11")->currentIndex(), 3);  // untouched: the model's
    EXPECT_EQ(window->work_memory().export_folder("/fallback"), exports);
    // The model reads what was restored, as a run would.
    EXPECT_EQ(window->model().text(controls::market::kKeywords),
              "连衣裙\r\n半身裙");  // CR LF, as edit boxes give it

    // A change is written a moment later, without closing.
    window->findChild<QPlainTextEdit*>("直通车衍生词搜索框")->setPlainText("男装");
    QSettings settings(file, QSettings::IniFormat);
    ASSERT_TRUE(wait_until([&] {
      settings.sync();
      return settings.value("boxes/直通车衍生词搜索框").toString() == "男装";
    }));
    for (const QString& key : settings.allKeys())
      EXPECT_TRUE(key.startsWith("boxes/") || key.startsWith("choices/") || key == "export/folder")
          << key.toStdString();
  }
  QDir(exports).removeRecursively();
  {
    TestWindow window("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9", file);
    EXPECT_EQ(window->work_memory().export_folder("/fallback"), "/fallback");  // the folder is gone
  }
}

TEST(WorkMemory, ABadValueIsIgnored) {
  QTemporaryDir folder;
  const QString file = folder.filePath("yanzhou.ini");
  {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue("choices/组合框9", 7);  // no such item
    settings.setValue("choices/组合框10", "PC端");
  }
  TestWindow window("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9", file);
  EXPECT_EQ(window->findChild<QComboBox*>("组合框9")->currentIndex(), 0);
  EXPECT_EQ(window->findChild<QComboBox*>("组合框10")->currentIndex(), 0);
}

}  // namespace
}  // namespace yanzhou::testing
