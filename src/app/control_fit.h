#pragma once
// Keeps the controls of a page or a box inside the part of it that shows. The window model places controls
// by fixed coordinates, some of them past the bottom of a page once its tab bar and frame take their room:
// a table would hide its scroll bars, a button half of itself. Each time a page or box is resized, its
// controls are fitted again from their places in the model: tables, browsers, text areas, boxes and page
// sets are cut to the room left (their place kept), other controls keep their size and move up or left
// just enough. A control that fits stands exactly where the model puts it.

#include <QRect>

class QWidget;

namespace yanzhou {

// `control` stands at `place` in its parent widget; `resizable` controls are cut, the others moved.
void place_control(QWidget* control, QRect place, bool resizable);

// A new width for a placed control (as the window model sets it), fitted like its place.
void set_placed_width(QWidget* control, int width);

// The place the model gives a control (its geometry when it was not placed).
QRect placed_geometry(const QWidget* control);

// Where a control placed at `place` goes in a container whose room is `room`.
QRect fitted_place(QRect place, bool resizable, QRect room);

}  // namespace yanzhou
