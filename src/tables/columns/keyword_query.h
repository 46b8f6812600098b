#pragma once
// The columns of 直通车关键词列表: 编号, 关键词, then four groups of seven measures.

namespace yanzhou::columns::keyword_query {

inline constexpr int kNumber = 0;   // 编号
inline constexpr int kKeyword = 1;  // 关键词
inline constexpr int kGroupSize = 7;
// The first column of each group: 站内, 站外, PC, 无线.
inline constexpr int kInSite = 2;
inline constexpr int kOffSite = kInSite + kGroupSize;
inline constexpr int kPc = kOffSite + kGroupSize;
inline constexpr int kWireless = kPc + kGroupSize;
// A measure's place within its group.
inline constexpr int kShare = 0, kImpressions = 1, kClicks = 2, kClickRate = 3, kConversion = 4,
                     kAveragePrice = 5, kCompetition = 6;

}  // namespace yanzhou::columns::keyword_query
