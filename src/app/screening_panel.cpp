#include "app/screening_panel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

#include "app/main_window.h"
#include "base/text.h"
#include "jobs/controls/market_page.h"
#include "screening/derived_words.h"
#include "screening/market_screening.h"

namespace yanzhou {

ScreeningPanel::ScreeningPanel(MainWindow& window) : QObject(&window), window_(window) {
  auto on_click = [&](const char* button, auto handler) {
    if (auto* control = window_.findChild<QAbstractButton*>(button))
      connect(control, &QAbstractButton::clicked, this, handler);
  };
  on_click("生意参谋图形筛选按钮", [this] { show_panel(true); });
  on_click("生意参谋筛选按钮", [this] { start_market_screening(window_.model(), window_.jobs()); });
  on_click("勾选词表", [this] {
    WindowModel& model = window_.model();
    tick_by_word_list(model.table(controls::market::kTable),
                      split_lines(model.text(controls::market::kDeleteWords)));
    model.show_message("勾选完毕");
  });
  on_click("按钮35", [this] { start_derived_dedupe(window_.model(), window_.jobs()); });
  on_click("按钮36", [this] { start_derived_screening(window_.model(), window_.jobs()); });
  if (auto* hide = window_.findChild<QLabel*>("透明标签9")) hide->installEventFilter(this);
}

bool ScreeningPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    show_panel(false);  // the label "    点击隐藏"
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void ScreeningPanel::show_panel(bool shown) {
  WindowModel& model = window_.model();
  model.set_visible(controls::market::kScreeningPanel, shown);
  model.set_width(controls::market::kTable, shown ? 929 : 1273);
}

}  // namespace yanzhou
