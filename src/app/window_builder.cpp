/*
 * Turns a WindowLayout into live Qt widgets. build_controls walks the controls in list order and
 * finds each one's parent widget, either by object name or by page set and page index. It makes
 * the widget (tables and browsers through the caller's maker, the rest here), names it after its
 * layout and places it. Pictures and picture buttons get pixmaps from picture_for, which chooses a
 * drawing by the control's object name; picture buttons take their glyph and colour from a
 * name-keyed table.
 */
#include "app/window_builder.h"

#include "app/control_fit.h"
#include "app/control_name.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <map>

namespace yanzhou {
namespace {

namespace shell = controls::shell;

// The glyph and colour of each picture button.
struct ButtonLook {
  const char* glyph;
  QColor colour;
};

// Built once on first call and kept for the program's life. It is keyed by the names qt_name
// gives, so picture_for can look a tile up by the widget's object name.
const std::map<QString, ButtonLook>& button_looks() {
  static const std::map<QString, ButtonLook> looks = {
      {qt_name(shell::kKeywordsBanner), {"词", QColor(0xE8, 0x5D, 0x2A)}},
      {qt_name(shell::kAdPlatformBanner), {"车", QColor(0x2A, 0x7D, 0xE8)}},
      {qt_name(shell::kCalculatorBanner), {"算", QColor(0x3B, 0xA5, 0x5C)}},
      {qt_name(shell::kVideoBanner), {"视", QColor(0x88, 0x88, 0x88)}},
      {qt_name(shell::kRecordsBanner), {"记", QColor(0x88, 0x88, 0x88)}},
      {qt_name(shell::kNavigationBanner), {"导", QColor(0x88, 0x88, 0x88)}},
      {qt_name(controls::market::kScreeningPictureButton), {"筛", QColor(0x8E, 0x44, 0xAD)}},
  };
  return looks;
}

// Parent strings come in three forms: empty for the window, a plain object name such as "筛选分组框",
// or "set#index". For example, "高级选择夹4#2" finds the tab widget 高级选择夹4 anywhere under the window
// and returns its page 2. A name not built yet gives nullptr.
QWidget* parent_for(const ControlLayout& layout, QWidget* window) {
  if (layout.parent.empty()) return window;
  std::size_t hash = layout.parent.find('#');
  if (hash == std::string::npos) return window->findChild<QWidget*>(QString::fromStdString(layout.parent));
  auto* pages = window->findChild<QTabWidget*>(QString::fromStdString(layout.parent.substr(0, hash)));
  return pages ? pages->widget(std::stoi(layout.parent.substr(hash + 1))) : nullptr;
}

// Gives nullptr for tables and browsers; build_controls never sends those here, since it hands
// them to the caller's maker.
QWidget* make_control(const ControlLayout& layout, QWidget* parent) {
  const QString name = QString::fromStdString(layout.name);
  const QString text = QString::fromStdString(layout.text);
  const QSize size(layout.width, layout.height);
  switch (layout.kind) {
    case ControlKind::push_button:
      return new QPushButton(text, parent);
    case ControlKind::picture_button: {
      auto* button = new QToolButton(parent);
      button->setAutoRaise(true);
      button->setIcon(QIcon(picture_for(name, size)));
      button->setIconSize(size);
      return button;
    }
    case ControlKind::label: {
      auto* label = new QLabel(text, parent);
      // The label paints no background of its own, so the banner picture or page beneath it shows
      // through.
      label->setAttribute(Qt::WA_TranslucentBackground);
      return label;
    }
    case ControlKind::edit:
      return new QLineEdit(parent);
    case ControlKind::multiline_edit: {
      auto* edit = new QPlainTextEdit(parent);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      return edit;
    }
    case ControlKind::combo: {
      auto* combo = new QComboBox(parent);
      for (const std::string& item : layout.items) combo->addItem(QString::fromStdString(item));
      // selected defaults to -1, which leaves the drop-down with no current item.
      combo->setCurrentIndex(layout.selected);
      return combo;
    }
    case ControlKind::check_box: {
      auto* box = new QCheckBox(text, parent);
      box->setChecked(layout.ticked);
      return box;
    }
    case ControlKind::group_box:
      return new QGroupBox(text, parent);
    case ControlKind::picture: {
      auto* picture = new QLabel(parent);
      picture->setPixmap(picture_for(name, size));
      return picture;
    }
    case ControlKind::page_set: {
      auto* pages = new QTabWidget(parent);
      // Stays true only when every title is empty, so the tab bar is hidden for such a set; a set
      // with no titles at all also counts as untitled.
      bool untitled = true;
      for (const std::string& title : layout.items) {
        pages->addTab(new QWidget(pages), QString::fromStdString(title));
        untitled = untitled && title.empty();
      }
      if (untitled) pages->tabBar()->hide();  // chosen by the banner only
      return pages;
    }
    case ControlKind::table:
    case ControlKind::browser:
      break;
  }
  return nullptr;
}

bool is_resizable(ControlKind kind) {
  switch (kind) {
    case ControlKind::table:
    case ControlKind::browser:
    case ControlKind::multiline_edit:
    case ControlKind::group_box:
    case ControlKind::page_set:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Depends on parents being listed before their children, because parent_for searches only widgets
// already built. A control whose maker returns nullptr is skipped and gets no name, place or
// visibility.
void build_controls(QWidget* window, const WindowLayout& layout, const SpecialControlMaker& make_special) {
  for (const ControlLayout& control : layout.controls) {
    QWidget* parent = parent_for(control, window);
    QWidget* widget = control.kind == ControlKind::table || control.kind == ControlKind::browser
                          ? make_special(control, parent)
                          : make_control(control, parent);
    if (!widget) continue;
    widget->setObjectName(QString::fromStdString(control.name));
    const QRect place(control.x, control.y, control.width, control.height);
    if (control.parent.empty())
      widget->setGeometry(place);  // the window's own regions stand as placed
    else
      place_control(widget, place, is_resizable(control.kind));
    // Hidden after placing; a hidden group box or page also hides whatever is built inside it
    // later.
    if (control.hidden) widget->setVisible(false);
  }
}

QPixmap picture_for(const QString& name, const QSize& size) {
  // The pixmap is never smaller than 1×1, yet drawing uses the requested size, so an empty size
  // yields one transparent pixel.
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(0, 0, size.width(), size.height());
  if (name == qt_name(shell::kBannerPicture)) {  // the banner
    QLinearGradient gradient(area.topLeft(), area.topRight());
    gradient.setColorAt(0, QColor(0xFF, 0x6A, 0x00));
    gradient.setColorAt(1, QColor(0xFF, 0xA9, 0x4D));
    painter.fillRect(area, gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    // For the 1448×128 banner, the text sits in x 800–1348 and y 0–118, centred vertically there.
    painter.drawText(area.adjusted(800, 0, -100, -10), Qt::AlignVCenter | Qt::AlignLeft,
                     "砚舟淘宝卖家工具箱");
  } else if (name == qt_name(shell::kContactPicture)) {  // the contact code: a square pattern
    painter.fillRect(area, Qt::white);
    // A 13×13 grid of cells, each width/13 wide (8 px for a 104 px picture). The top-left,
    // top-right and bottom-left 3×3 blocks are black, and any other cell is black when (7·row +
    // 3·column + row·column) mod 5 is 0 or 1. For example, row 3, column 0 gives 21 mod 5 = 1, so
    // black; row 0, column 3 gives 9 mod 5 = 4, so white.
    const int cells = 13;
    const double cell = area.width() / cells;
    for (int row = 0; row < cells; ++row) {
      for (int column = 0; column < cells; ++column) {
        bool corner =
            (row < 3 && column < 3) || (row < 3 && column >= cells - 3) || (row >= cells - 3 && column < 3);
        if (corner || ((row * 7 + column * 3 + row * column) % 5 < 2))
          painter.fillRect(QRectF(column * cell, row * cell, cell, cell), Qt::black);
      }
    }
  } else if (name == qt_name(controls::market::kHidePanelPicture)) {  // the small "hide" icon
    // An upward triangle spanning 20%–80% of both the width and the height.
    painter.setBrush(QColor(0x55, 0x55, 0x55));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{area.width() * 0.2, area.height() * 0.8},
                                   {area.width() * 0.5, area.height() * 0.2},
                                   {area.width() * 0.8, area.height() * 0.8}}));
  } else {  // a picture button: a rounded tile with a glyph
    // A name missing from button_looks still draws a tile, using the default colour and glyph.
    auto look = button_looks().find(name);
    QColor colour = look != button_looks().end() ? look->second.colour : QColor(0x2E, 0x86, 0xC1);
    QString glyph =
        look != button_looks().end() ? QString::fromUtf8(look->second.glyph) : QStringLiteral("导");
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    // The tile is inset 2 px with corners rounded by a fifth of the width, and the glyph is half
    // the height but at least 10 px. A 70 px button gets radius 14 and a 35 px glyph; a 55 px one
    // gets radius 11 and a 27 px glyph.
    painter.drawRoundedRect(area.adjusted(2, 2, -2, -2), size.width() / 5.0, size.width() / 5.0);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(std::max(10, size.height() / 2));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter, glyph);
  }
  return pixmap;
}

}  // namespace yanzhou
