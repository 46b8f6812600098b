#pragma once
// The columns of 市场行情列表框.

namespace yanzhou::columns::market {

inline constexpr int kNumber = 0;       // 编号
inline constexpr int kKeyword = 1;      // 关键词
inline constexpr int kPopularity = 2;   // 搜索人气
inline constexpr int kHeat = 3;         // 搜索热度
inline constexpr int kClickRate = 4;    // 点击率
inline constexpr int kMallShare = 5;    // 商城点击占比
inline constexpr int kLiveGoods = 6;    // 在线商品数
inline constexpr int kAdPrice = 7;      // 直通车参考价
inline constexpr int kConversion = 8;   // 支付转化率
inline constexpr int kCompetition = 9;  // 竞争度
inline constexpr int kDealCost = 10;    // 成交花费

}  // namespace yanzhou::columns::market
