#pragma once
// 关键词批量查询: the network perspective, with the boxes that show and hide its four column groups.

#include "jobs/control.h"

namespace yanzhou::controls::keyword_query {

inline constexpr Control kKeywords{"直通车关键词搜索框"};
inline constexpr Control kStartButton{"直通车关键词搜索"};
inline constexpr Control kPeriod{"组合框13"};
inline constexpr Control kDelay{"组合框14"};
inline constexpr Control kExportButton{"直通车关键词数据导出"};
inline constexpr Control kInSite{"站内"};
inline constexpr Control kOffSite{"站外"};
inline constexpr Control kPc{"pc"};
inline constexpr Control kWireless{"无线"};
inline constexpr Control kTable{"直通车关键词列表"};

inline constexpr Control kAll[] = {kKeywords, kStartButton, kPeriod, kDelay,    kExportButton,
                                   kInSite,   kOffSite,     kPc,     kWireless, kTable};

}  // namespace yanzhou::controls::keyword_query
