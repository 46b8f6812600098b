/*
 * Named constants for the controls outside any single page: the top page set, the status label,
 * six banners with three captions, pictures and the welcome browser.
 */
#pragma once
// The controls every page shares: the banner, the pages, the status label, the contact panel.

#include "jobs/control.h"

namespace yanzhou::controls::shell {

// Index 2 is the welcome page, so select_page on this set with 2 shows kWelcomeBrowser's page.
inline constexpr Control kPages{"高级选择夹1"};  // 0 关键词, 1 直通车, 2 welcome, 3 数据计算器
// JobControl::pause_gate writes its paused and stopped texts here; MemoryWindow starts it with a
// ready message.
inline constexpr Control kStatusLabel{"提示标签"};
inline constexpr Control kKeywordsBanner{"图形按钮1"};
inline constexpr Control kAdPlatformBanner{"图形按钮2"};
inline constexpr Control kCalculatorBanner{"图形按钮3"};
// MemoryWindow starts this banner, kRecordsBanner, kNavigationBanner, their three captions and the
// contact picture and caption hidden.
inline constexpr Control kVideoBanner{"图形按钮4"};
inline constexpr Control kRecordsBanner{"图形按钮5"};
inline constexpr Control kNavigationBanner{"图形按钮6"};
inline constexpr Control kVideoCaption{"透明标签4"};
inline constexpr Control kRecordsCaption{"透明标签5"};
inline constexpr Control kNavigationCaption{"透明标签6"};
inline constexpr Control kBannerPicture{"图片框1"};
inline constexpr Control kContactPicture{"图片框3"};
inline constexpr Control kContactCaption{"透明标签17"};
inline constexpr Control kWelcomeBrowser{"超文本浏览框2"};

// Lists all 15 constants in declaration order.
inline constexpr Control kAll[] = {kPages,
                                   kStatusLabel,
                                   kKeywordsBanner,
                                   kAdPlatformBanner,
                                   kCalculatorBanner,
                                   kVideoBanner,
                                   kRecordsBanner,
                                   kNavigationBanner,
                                   kVideoCaption,
                                   kRecordsCaption,
                                   kNavigationCaption,
                                   kBannerPicture,
                                   kContactPicture,
                                   kContactCaption,
                                   kWelcomeBrowser};

}  // namespace yanzhou::controls::shell
