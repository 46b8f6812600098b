#pragma once
// Builds a window's controls from its window model. Tables and browsers come from the caller, which owns
// what stands behind them.

#include <QWidget>

#include <functional>

#include "app/window_layout.h"

namespace yanzhou {

using SpecialControlMaker = std::function<QWidget*(const ControlLayout& layout, QWidget* parent)>;

void build_controls(QWidget* window, const WindowLayout& layout, const SpecialControlMaker& make_special);

// The program's own pictures: banner, picture buttons, the contact code and the small icon.
QPixmap picture_for(const QString& name, const QSize& size);

}  // namespace yanzhou
