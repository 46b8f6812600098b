#pragma once
// The columns of 地域列表框.

namespace yanzhou::columns::area {

inline constexpr int kNumber = 0;        // 编号
inline constexpr int kProvince = 1;      // 省份
inline constexpr int kImpressions = 2;   // 展现指数
inline constexpr int kClicks = 3;        // 点击指数
inline constexpr int kClickRate = 4;     // 点击率
inline constexpr int kConversion = 5;    // 点击转化率
inline constexpr int kAveragePrice = 6;  // 市场均价
inline constexpr int kKeyword = 7;       // 对应关键词

}  // namespace yanzhou::columns::area
