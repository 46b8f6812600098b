#pragma once
// The columns of 订单列表框.

namespace yanzhou::columns::orders {

inline constexpr int kNumber = 0;       // 编号
inline constexpr int kBuyer = 1;        // 旺旺id
inline constexpr int kOrderNumber = 2;  // 订单编号
inline constexpr int kPaid = 3;         // 实际支付金额
inline constexpr int kStatus = 4;       // 订单状态
inline constexpr int kCount = 5;

}  // namespace yanzhou::columns::orders
