#pragma once
// The ad platform's page set and its pages without a collector of their own: 标准推广计划 and 登陆直通车.

#include "jobs/control.h"

namespace yanzhou::controls::ad {

inline constexpr Control kPages{
    "高级选择夹4"};  // 0 地域透视, 1 关键词批量查询, 2 标准推广计划, 3 直通车关键词获取, 4 登陆直通车
inline constexpr Control kPlanTable{"超级列表框7"};
inline constexpr Control kPlanUpdateButton{"按钮11"};
inline constexpr Control kLoginBrowser{"超文本浏览框1"};
inline constexpr Control kLoginButton{"直通车登陆按钮"};

inline constexpr Control kAll[] = {kPages, kPlanTable, kPlanUpdateButton, kLoginBrowser, kLoginButton};

}  // namespace yanzhou::controls::ad
