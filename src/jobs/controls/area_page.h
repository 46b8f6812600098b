/*
 * Names the area perspective page's seven controls, from the keyword box and buttons to the result
 * table, as Control constants, and collects all of them in kAll.
 */
#pragma once
// 地域透视: the area perspective.

#include "jobs/control.h"

namespace yanzhou::controls::area {

inline constexpr Control kKeywords{"地域编辑框"};
inline constexpr Control kStartButton{"地域查询"};
inline constexpr Control kPeriod{"组合框12"};
inline constexpr Control kDelay{"组合框15"};
inline constexpr Control kExportButton{"地域导出按钮"};
inline constexpr Control kMergeData{"选择框2"};
inline constexpr Control kTable{"地域列表框"};

inline constexpr Control kAll[] = {kKeywords,     kStartButton, kPeriod, kDelay,
                                   kExportButton, kMergeData,   kTable};

}  // namespace yanzhou::controls::area
