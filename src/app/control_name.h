#pragma once
// A control's name as Qt holds it: the objectName of its widget.

#include <QString>

#include "jobs/control.h"

namespace yanzhou {

inline QString qt_name(Control control) {
  return QString::fromUtf8(control.name().data(), static_cast<qsizetype>(control.name().size()));
}

}  // namespace yanzhou
