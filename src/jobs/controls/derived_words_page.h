#pragma once
// 直通车关键词获取: the related-word collector, its table and the word list of 筛选 and 去重.

#include "jobs/control.h"

namespace yanzhou::controls::derived {

inline constexpr Control kKeywords{"直通车衍生词搜索框"};
inline constexpr Control kStartButton{"直通车衍生词搜索按钮"};
inline constexpr Control kPeriod{"组合框26"};
inline constexpr Control kDelay{"组合框27"};
inline constexpr Control kExportButton{"直通车衍生词导出按钮"};
inline constexpr Control kWordList{"编辑框22"};
inline constexpr Control kScreenButton{"按钮36"};
inline constexpr Control kDedupeButton{"按钮35"};
inline constexpr Control kTable{"直通车衍生词列表"};

inline constexpr Control kAll[] = {kKeywords, kStartButton,  kPeriod,       kDelay, kExportButton,
                                   kWordList, kScreenButton, kDedupeButton, kTable};

}  // namespace yanzhou::controls::derived
