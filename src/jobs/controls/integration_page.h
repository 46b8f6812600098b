#pragma once
// 宝贝关键词整合: the store keyword integration.

#include "jobs/control.h"

namespace yanzhou::controls::integration {

inline constexpr Control kStartButton{"按钮1"};
inline constexpr Control kExportButton{"按钮2"};
inline constexpr Control kTable{"整合列表框"};

inline constexpr Control kAll[] = {kStartButton, kExportButton, kTable};

}  // namespace yanzhou::controls::integration
