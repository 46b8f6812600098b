/*
 * Named constants for the order statistics page: its page set, import button and table, with the
 * seven labels kept in one array.
 */
#pragma once
// 订单系统计算: the order statistics.

#include "jobs/control.h"

namespace yanzhou::controls::orders {

inline constexpr Control kPages{"高级选择夹2"};
inline constexpr Control kImportButton{"订单导入按钮"};
inline constexpr Control kTable{"订单列表框"};
// 订单标签1 … 订单标签7, in order.
inline constexpr Control kLabels[] = {Control{"订单标签1"}, Control{"订单标签2"}, Control{"订单标签3"},
                                      Control{"订单标签4"}, Control{"订单标签5"}, Control{"订单标签6"},
                                      Control{"订单标签7"}};

// Lists all ten constants, with the seven labels in array order.
inline constexpr Control kAll[] = {kPages,     kImportButton, kTable,     kLabels[0], kLabels[1],
                                   kLabels[2], kLabels[3],    kLabels[4], kLabels[5], kLabels[6]};

}  // namespace yanzhou::controls::orders
