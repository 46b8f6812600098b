#pragma once
// The columns of 直通车衍生词列表.

namespace yanzhou::columns::derived {

inline constexpr int kNumber = 0;        // 编号
inline constexpr int kKeyword = 1;       // 关键词
inline constexpr int kImpressions = 2;   // 展现指数
inline constexpr int kClicks = 3;        // 点击指数
inline constexpr int kClickRate = 4;     // 点击率
inline constexpr int kConversion = 5;    // 点击转化率
inline constexpr int kAveragePrice = 6;  // 市场均价
inline constexpr int kCompetition = 7;   // 竞争度

}  // namespace yanzhou::columns::derived
