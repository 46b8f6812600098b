/*
 * Named constants for the controls of the market-keywords page, each holding the name by which the
 * window finds that control. The search controls, table, export and login button come first, then
 * the screening panel's filter boxes and buttons. MemoryWindow hides only kScreeningPanel itself
 * at the start; the controls listed after it read as visible there.
 */
#pragma once
// 市场行情关键词获取: the market keywords, their table, the Business Advisor login and the screening panel.

#include "jobs/control.h"

namespace yanzhou::controls::market {

// A page set: select_page on it switches between the pages its comment names, and MemoryWindow's
// page() reads 0 for a page set never selected.
inline constexpr Control kPages{"高级选择夹3"};  // 0 this page, 1 宝贝关键词整合
inline constexpr Control kKeywords{"编辑框2"};
inline constexpr Control kSearchButton{"行情搜索按钮"};
inline constexpr Control kSingleWordsOnly{"选择框1"};
// MemoryWindow starts this drop-down at index 3, and kPeriod and kDevice at 0; a list with no
// entry reads -1 from selected_index.
inline constexpr Control kDelay{"组合框11"};
inline constexpr Control kPeriod{"组合框9"};
inline constexpr Control kDevice{"组合框10"};
inline constexpr Control kScreeningPictureButton{"生意参谋图形筛选按钮"};
inline constexpr Control kExportButton{"生意参谋导出按钮"};
inline constexpr Control kTable{"市场行情列表框"};
inline constexpr Control kLoginButton{"生意参谋登陆按钮"};
// The screening panel.
inline constexpr Control kScreeningPanel{"筛选分组框"};
inline constexpr Control kScreenButton{"生意参谋筛选按钮"};
inline constexpr Control kLowestRate{"编辑框3"};
inline constexpr Control kLowestPopularity{"编辑框4"};
// The edit boxes are numbered in the window's own order, not this panel's (编辑框1 is the lowest
// price, 编辑框2 the keyword box), so address them through these constants rather than by number.
inline constexpr Control kLowestPrice{"编辑框1"};
inline constexpr Control kHighestPrice{"编辑框5"};
inline constexpr Control kShortest{"编辑框6"};
inline constexpr Control kLongest{"编辑框7"};
inline constexpr Control kDeleteWords{"编辑框8"};
inline constexpr Control kTickByListButton{"勾选词表"};
inline constexpr Control kHidePanelLabel{"透明标签9"};
inline constexpr Control kHidePanelPicture{"图片框2"};  // the small "hide" icon beside it

// Lists all 23 constants of this file in declaration order, the page controls first and the
// panel's after.
inline constexpr Control kAll[] = {kPages,
                                   kKeywords,
                                   kSearchButton,
                                   kSingleWordsOnly,
                                   kDelay,
                                   kPeriod,
                                   kDevice,
                                   kScreeningPictureButton,
                                   kExportButton,
                                   kTable,
                                   kLoginButton,
                                   kScreeningPanel,
                                   kScreenButton,
                                   kLowestRate,
                                   kLowestPopularity,
                                   kLowestPrice,
                                   kHighestPrice,
                                   kShortest,
                                   kLongest,
                                   kDeleteWords,
                                   kTickByListButton,
                                   kHidePanelLabel,
                                   kHidePanelPicture};

}  // namespace yanzhou::controls::market
