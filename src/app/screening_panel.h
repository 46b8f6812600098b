#pragma once
// The screening controls of the market page (the panel 筛选分组框 and its buttons) and of the derived-word
// page (去重 and 筛选).

#include <QObject>

namespace yanzhou {

class MainWindow;

class ScreeningPanel : public QObject {
  Q_OBJECT

 public:
  explicit ScreeningPanel(MainWindow& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_panel(bool shown);

  MainWindow& window_;
};

}  // namespace yanzhou
