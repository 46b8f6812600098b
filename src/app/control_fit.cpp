/*
 * Fits each placed control into the room its container shows. place_control stores the model's
 * rectangle and a cut-or-move flag as properties on the control. The first time a container gets a
 * placed child, it installs one ContainerWatch on it, marked by a property so it is installed only
 * once. Every Resize or Show of that container then refits its widget children from the stored
 * places through fitted_place. set_placed_width rewrites the stored place, so later refits keep
 * the new width instead of returning to the old one.
 */
#include "app/control_fit.h"

#include <QEvent>
#include <QGroupBox>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace yanzhou {
namespace {

constexpr const char* kPlace = "yanzhou_place";
constexpr const char* kResizable = "yanzhou_resizable";
constexpr const char* kWatched = "yanzhou_fits_its_controls";

QRect room_of(const QWidget* container) {
  // A box's frame is drawn along its edges: its controls stay off it.
  const int frame = qobject_cast<const QGroupBox*>(container) ? 2 : 0;
  // Only a group box loses room, 2 pixels off its right and bottom; a plain page keeps its whole
  // rect. Example: a 300x200 box has rect right 299, so its room ends at right 297 and bottom 197.
  return container->rect().adjusted(0, 0, -frame, -frame);
}

void fit(QWidget* control) {
  const QVariant place = control->property(kPlace);
  // A child that was never placed has no stored place and stays where a layout or code put it; a
  // control without a parent has no room to fit into.
  if (!place.isValid() || !control->parentWidget()) return;
  control->setGeometry(
      fitted_place(place.toRect(), control->property(kResizable).toBool(), room_of(control->parentWidget())));
}

// Fits a container's placed controls again whenever the container is resized or shown.
class ContainerWatch : public QObject {
 public:
  explicit ContainerWatch(QWidget* container) : QObject(container) { container->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A hidden page is resized without telling anyone until it shows.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
      // Every widget child is passed to fit, placed or not; fit itself skips those without a
      // place.
      for (QObject* child : watched->children())
        if (child->isWidgetType()) fit(static_cast<QWidget*>(child));
    }
    // Returning the base result lets the resize or show go on to the container as usual.
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void place_control(QWidget* control, QRect place, bool resizable) {
  QWidget* container = control->parentWidget();
  if (!container) {
    control->setGeometry(place);
    return;
  }
  if (!container->property(kWatched).toBool()) {
    container->setProperty(kWatched, true);
    new ContainerWatch(container);
  }
  control->setProperty(kPlace, place);
  control->setProperty(kResizable, resizable);
  fit(control);
}

void set_placed_width(QWidget* control, int width) {
  QVariant place = control->property(kPlace);
  if (!place.isValid()) {
    control->resize(width, control->height());
    return;
  }
  QRect rect = place.toRect();
  rect.setWidth(width);
  control->setProperty(kPlace, rect);
  fit(control);
}

QRect placed_geometry(const QWidget* control) {
  const QVariant place = control->property(kPlace);
  return place.isValid() ? place.toRect() : control->geometry();
}

QRect fitted_place(QRect place, bool resizable, QRect room) {
  if (resizable) {
    // A resizable control keeps its origin and is cut to what fits, never grown past its place nor
    // below zero. Example: room right 297, place x 10, width 400 gives width clamp(298 - 10, 0,
    // 400) = 288.
    place.setWidth(std::clamp(room.right() + 1 - place.x(), 0, place.width()));
    place.setHeight(std::clamp(room.bottom() + 1 - place.y(), 0, place.height()));
    return place;
  }
  // A fixed control keeps its size and moves left or up just enough, but never past 0, so one
  // wider than the room stays at 0 and overhangs. Example: room right 297, x 250, width 100 gives
  // min(250, 198) = 198.
  place.moveLeft(std::max(0, std::min(place.x(), room.right() + 1 - place.width())));
  place.moveTop(std::max(0, std::min(place.y(), room.bottom() + 1 - place.height())));
  return place;
}

}  // namespace yanzhou
