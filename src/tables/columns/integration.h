#pragma once
// The columns of 整合列表框.

namespace yanzhou::columns::integration {

inline constexpr int kNumber = 0;      // 编号
inline constexpr int kKeyword = 1;     // 关键词
inline constexpr int kVisitors = 2;    // 访客
inline constexpr int kBuyers = 3;      // 支付买家
inline constexpr int kItems = 4;       // 支付件数
inline constexpr int kAmount = 5;      // 支付金额
inline constexpr int kConversion = 6;  // 支付转化率
inline constexpr int kCount = 7;

}  // namespace yanzhou::columns::integration
