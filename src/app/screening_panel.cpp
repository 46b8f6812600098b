/*
 * Connects the market page's screening buttons and the derived-word page's dedupe and screen
 * buttons to their jobs, and shows or hides the market screening panel, resizing the market table
 * to match.
 */
#include "app/screening_panel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>

#include "app/control_name.h"
#include "app/main_window.h"
#include "base/text.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/market_page.h"
#include "screening/derived_words.h"
#include "screening/market_screening.h"

namespace yanzhou {

ScreeningPanel::ScreeningPanel(MainWindow& window) : QObject(&window), window_(window) {
  namespace market = controls::market;
  // A button missing from the window is skipped, so its action never connects.
  auto on_click = [&](Control button, auto handler) {
    if (auto* control = window_.findChild<QAbstractButton*>(qt_name(button)))
      connect(control, &QAbstractButton::clicked, this, handler);
  };
  on_click(market::kScreeningPictureButton, [this] { show_panel(true); });
  on_click(market::kScreenButton, [this] { start_market_screening(window_.model(), window_.jobs()); });
  on_click(market::kTickByListButton, [this] {
    WindowModel& model = window_.model();
    // Ticks the market table's rows by the delete-words text, taken one line per word.
    tick_by_word_list(model.table(controls::market::kTable),
                      split_lines(model.text(controls::market::kDeleteWords)));
    model.show_message("勾选完毕");
  });
  on_click(controls::derived::kDedupeButton,
           [this] { start_derived_dedupe(window_.model(), window_.jobs()); });
  on_click(controls::derived::kScreenButton,
           [this] { start_derived_screening(window_.model(), window_.jobs()); });
  if (auto* hide = window_.findChild<QLabel*>(qt_name(market::kHidePanelLabel)))
    hide->installEventFilter(this);
}

bool ScreeningPanel::eventFilter(QObject* watched, QEvent* event) {
  // Any left press on the hide label hides the panel and is consumed; every other event passes on.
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
  // The table gets the smaller of the two widths while the panel shows and the larger while it is
  // hidden.
  model.set_width(controls::market::kTable, shown ? 929 : 1273);
}

}  // namespace yanzhou
