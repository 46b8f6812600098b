/*
 * Holds the two windows' layouts as data. main_controls lists the main window's controls in build
 * order, and main_window_layout and login_window_layout each wrap their list in a WindowLayout
 * built once on first call. A parent string names either another control by its name or a page as
 * "set#index". page_of builds that page form, which the window builder splits to find the page.
 */
#include "app/window_layout.h"

namespace yanzhou {

// For example, page_of("高级选择夹1", 3) gives "高级选择夹1#3". The builder splits at the first '#' and
// reads 3 as the page index, so a page set's name must hold no '#'.
std::string page_of(const std::string& page_set, int index) {
  return page_set + "#" + std::to_string(index);
}

namespace {

using K = ControlKind;

// Shared by the period drop-downs 组合框12, 组合框13 and 组合框26, each starting at item 0.
const std::vector<std::string> kDays = {"昨天", "前天", "过去一周"};
// Shared by the delay drop-downs 组合框15, 组合框14 and 组合框27, each starting at item 1, "延时3秒".
const std::vector<std::string> kDelays = {"无延时", "延时3秒", "延时5秒"};

// The list order is the build order, so every parent comes first. The window's three regions come
// first, then the banner's controls, then the page sets whose pages the later entries name. Each
// group box also comes before the controls that name it by plain name.
std::vector<ControlLayout> main_controls() {
  // Banner controls name the picture 图片框1 itself as their parent, not a page.
  const std::string banner = "图片框1";
  // Pages of the nested page sets: 高级选择夹3 and 高级选择夹4 sit on pages 0 and 1 of the untitled set
  // 高级选择夹1, and 高级选择夹2 sits on its page 3.
  const std::string market = page_of("高级选择夹3", 0);
  const std::string integration = page_of("高级选择夹3", 1);
  const std::string area = page_of("高级选择夹4", 0);
  const std::string query = page_of("高级选择夹4", 1);
  const std::string plan = page_of("高级选择夹4", 2);
  const std::string derived = page_of("高级选择夹4", 3);
  const std::string ad_login = page_of("高级选择夹4", 4);
  const std::string orders = page_of("高级选择夹2", 0);
  // Entries fill ControlLayout in field order: name, kind, parent, x, y, width, height, text,
  // items, selected, ticked, hidden. So the trailing 3 of 组合框11 selects its fourth item,
  // "50-120秒极慢". The tail "{}, -1, false, true}" on 图形按钮4–6 and their labels sets hidden, and "{},
  // -1, true}" on 站内, 站外, 无线 and pc ticks them. 筛选分组框 starts hidden, which hides its children too.
  // The four empty titles of 高级选择夹1 hide its tab bar. 图片框1, at x -16 and 1448 wide, reaches past
  // the 1295-wide window on both sides.
  return {
      // The three regions.
      {"图片框1", K::picture, "", -16, -8, 1448, 128},
      {"高级选择夹1", K::page_set, "", 0, 122, 1288, 624, "", {"", "", "", ""}},
      {"提示标签", K::label, "", 8, 749, 712, 32, "砚舟卖家工具箱已准备好为您工作。。。"},
      // The banner.
      {"图形按钮1", K::picture_button, banner, 62, 17, 70, 70},
      {"透明标签1", K::label, banner, 72, 94, 55, 16, "关键词"},
      {"图形按钮2", K::picture_button, banner, 183, 17, 70, 70},
      {"透明标签2", K::label, banner, 193, 94, 54, 16, "直通车"},
      {"图形按钮3", K::picture_button, banner, 304, 17, 70, 70},
      {"透明标签3", K::label, banner, 302, 96, 82, 16, "数据计算器"},
      {"图形按钮4", K::picture_button, banner, 424, 20, 70, 70, "", {}, -1, false, true},
      {"图形按钮5", K::picture_button, banner, 545, 20, 70, 70, "", {}, -1, false, true},
      {"图形按钮6", K::picture_button, banner, 666, 20, 70, 70, "", {}, -1, false, true},
      {"透明标签4", K::label, banner, 427, 97, 68, 16, "视频教程", {}, -1, false, true},
      {"透明标签5", K::label, banner, 548, 97, 68, 16, "工作记录", {}, -1, false, true},
      {"透明标签6", K::label, banner, 669, 99, 68, 16, "数据导航", {}, -1, false, true},
      {"图片框3", K::picture, banner, 1012, 16, 104, 104, "", {}, -1, false, true},
      {"透明标签17", K::label, banner, 1128, 48, 144, 32, "扫一扫添加管理员", {}, -1, false, true},
      // The four untitled pages.
      {"高级选择夹3",
       K::page_set,
       page_of("高级选择夹1", 0),
       2,
       4,
       1283,
       618,
       "",
       {"市场行情关键词获取", "宝贝关键词整合"}},
      {"高级选择夹4",
       K::page_set,
       page_of("高级选择夹1", 1),
       4,
       4,
       1276,
       618,
       "",
       {"地域透视", "关键词批量查询", "标准推广计划", "直通车关键词获取", "登陆直通车"}},
      {"超文本浏览框2", K::browser, page_of("高级选择夹1", 2), 7, 5, 1280, 609},
      {"高级选择夹2", K::page_set, page_of("高级选择夹1", 3), 4, 5, 1276, 608, "", {"订单系统计算"}},
      // 市场行情关键词获取
      {"编辑框2", K::multiline_edit, market, 6, 32, 240, 32},
      {"行情搜索按钮", K::push_button, market, 259, 30, 91, 35, "搜索"},
      {"选择框1", K::check_box, market, 10, 78, 160, 24, "仅获取单词数据"},
      {"组合框11",
       K::combo,
       market,
       136,
       79,
       120,
       20,
       "",
       {"3秒延时", "5秒延时", "8秒延时", "50-120秒极慢"},
       3},
      {"组合框9", K::combo, market, 271, 79, 86, 20, "", {"最近1天", "最近7天", "最近30天"}, 0},
      {"组合框10", K::combo, market, 367, 79, 86, 20, "", {"所有终端", "PC端", "无线端"}, 0},
      {"生意参谋图形筛选按钮", K::picture_button, market, 489, 27, 55, 55},
      {"透明标签12", K::label, market, 483, 87, 73, 16, "筛选商品数据"},
      {"生意参谋导出按钮", K::picture_button, market, 626, 27, 55, 55},
      {"透明标签8", K::label, market, 624, 87, 64, 16, "导出到表格"},
      {"市场行情列表框", K::table, market, 5, 111, 1265, 507},
      {"筛选分组框", K::group_box, market, 938, 105, 339, 505, "筛选配置", {}, -1, false, true},
      {"生意参谋登陆按钮", K::push_button, market, 1142, 43, 136, 40, "点击登录淘宝账号"},
      {"生意参谋筛选按钮", K::push_button, "筛选分组框", 208, 48, 107, 39, "启动筛选"},
      {"透明标签23", K::label, "筛选分组框", 28, 38, 64, 32, "最低转化率："},
      {"编辑框3", K::edit, "筛选分组框", 103, 40, 72, 32},
      {"透明标签7", K::label, "筛选分组框", 180, 38, 24, 32, "%"},
      {"透明标签24", K::label, "筛选分组框", 15, 79, 80, 32, "最低搜索人气："},
      {"编辑框4", K::edit, "筛选分组框", 103, 81, 72, 32},
      {"透明标签10", K::label, "筛选分组框", 7, 123, 88, 32, "直通车价格区间："},
      {"编辑框1", K::edit, "筛选分组框", 103, 124, 72, 32},
      {"透明标签11", K::label, "筛选分组框", 183, 123, 27, 32, "----"},
      {"编辑框5", K::edit, "筛选分组框", 223, 123, 72, 32},
      {"透明标签13", K::label, "筛选分组框", 41, 163, 53, 32, "字符区间："},
      {"编辑框6", K::edit, "筛选分组框", 103, 164, 72, 32},
      {"透明标签14", K::label, "筛选分组框", 183, 163, 27, 32, "----"},
      {"编辑框7", K::edit, "筛选分组框", 223, 163, 72, 32},
      {"透明标签15", K::label, "筛选分组框", 11, 196, 324, 24,
       "字符计算 汉字：2个字符 空格：1个字符 英文字母：1个字符"},
      {"分组框2", K::group_box, "筛选分组框", 10, 226, 313, 231, "删除词表"},
      {"编辑框8", K::multiline_edit, "分组框2", 8, 29, 289, 194},
      {"勾选词表", K::push_button, "筛选分组框", 212, 464, 112, 32, "勾选词表"},
      {"透明标签9", K::label, "筛选分组框", 19, 465, 84, 32, "    点击隐藏"},
      {"图片框2", K::picture, "筛选分组框", 11, 473, 24, 18},
      // 宝贝关键词整合
      {"按钮1", K::push_button, integration, 6, 33, 160, 40, "选择文件夹并整合数据"},
      {"按钮2", K::push_button, integration, 184, 32, 94, 40, "导出"},
      {"整合列表框", K::table, integration, 6, 82, 1270, 528},
      // 地域透视
      {"地域编辑框", K::multiline_edit, area, 7, 36, 280, 36},
      {"地域查询", K::push_button, area, 307, 34, 112, 40, "开始查询"},
      {"透明标签42", K::label, area, 10, 102, 64, 16, "获取时间段："},
      {"组合框12", K::combo, area, 83, 101, 104, 20, "", kDays, 0},
      {"组合框15", K::combo, area, 200, 101, 104, 20, "", kDelays, 1},
      {"地域导出按钮", K::picture_button, area, 498, 30, 55, 55},
      {"透明标签45", K::label, area, 496, 92, 64, 16, "导出到表格"},
      {"选择框2", K::check_box, area, 576, 102, 104, 24, "自动合并数据", {}, -1, false, true},
      {"地域列表框", K::table, area, 4, 136, 1264, 474},
      // 关键词批量查询
      {"直通车关键词搜索框", K::multiline_edit, query, 7, 36, 280, 36},
      {"直通车关键词搜索", K::push_button, query, 307, 34, 112, 40, "开始查询"},
      {"透明标签43", K::label, query, 9, 103, 64, 16, "获取时间段："},
      {"组合框13", K::combo, query, 82, 102, 104, 20, "", kDays, 0},
      {"组合框14", K::combo, query, 206, 102, 104, 20, "", kDelays, 1},
      {"直通车关键词数据导出", K::picture_button, query, 474, 30, 55, 55},
      {"透明标签44", K::label, query, 472, 92, 64, 16, "导出到表格"},
      {"分组框4", K::group_box, query, 562, 36, 144, 80, "选择数据"},
      {"站内", K::check_box, "分组框4", 15, 24, 56, 16, "站内", {}, -1, true},
      {"站外", K::check_box, "分组框4", 15, 48, 56, 16, "站外", {}, -1, true},
      {"无线", K::check_box, "分组框4", 80, 27, 56, 16, "无线", {}, -1, true},
      {"pc", K::check_box, "分组框4", 81, 49, 56, 16, "PC", {}, -1, true},
      {"直通车关键词列表", K::table, query, 4, 136, 1264, 474},
      // 标准推广计划
      {"按钮11", K::push_button, plan, 592, 63, 112, 40, "更新数据"},
      {"超级列表框7", K::table, plan, 4, 136, 712, 392},
      // 直通车关键词获取
      {"直通车衍生词搜索框", K::multiline_edit, derived, 8, 42, 280, 36},
      {"直通车衍生词搜索按钮", K::push_button, derived, 308, 38, 112, 40, "开始查询"},
      {"透明标签37", K::label, derived, 9, 110, 64, 16, "获取时间段："},
      {"组合框26", K::combo, derived, 82, 109, 104, 20, "", kDays, 0},
      {"组合框27", K::combo, derived, 199, 109, 104, 20, "", kDelays, 1},
      {"直通车衍生词导出按钮", K::picture_button, derived, 451, 34, 55, 55},
      {"透明标签16", K::label, derived, 449, 96, 64, 16, "导出到表格"},
      {"透明标签38", K::label, derived, 555, 48, 88, 24},
      {"分组框12", K::group_box, derived, 1041, 138, 216, 472, "删除词表及操作"},
      {"编辑框22", K::multiline_edit, "分组框12", 6, 22, 200, 402},
      {"按钮36", K::push_button, "分组框12", 5, 425, 96, 40, "筛选"},
      {"按钮35", K::push_button, "分组框12", 109, 426, 96, 40, "去重"},
      {"直通车衍生词列表", K::table, derived, 3, 142, 1033, 468},
      // 登陆直通车
      {"超文本浏览框1", K::browser, ad_login, 8, 32, 1260, 522},
      {"直通车登陆按钮", K::push_button, ad_login, 424, 568, 352, 40, "登录成功点我"},
      // 订单系统计算
      {"订单导入按钮", K::push_button, orders, 9, 43, 152, 40, "导入并整合"},
      {"订单列表框", K::table, orders, 8, 101, 996, 504},
      {"订单分组框1", K::group_box, orders, 1009, 95, 235, 514, "数据预览"},
      {"订单标签1", K::label, "订单分组框1", 8, 27, 216, 24},
      {"订单标签2", K::label, "订单分组框1", 9, 59, 216, 24},
      {"订单标签3", K::label, "订单分组框1", 8, 91, 216, 24},
      {"订单标签4", K::label, "订单分组框1", 8, 123, 216, 24},
      {"订单标签5", K::label, "订单分组框1", 8, 155, 216, 24},
      {"订单标签6", K::label, "订单分组框1", 8, 187, 216, 24},
      {"订单标签7", K::label, "订单分组框1", 8, 219, 216, 24},
  };
}

}  // namespace

// Built once on first call from main_controls and kept for the program's life; the window is
// placed at (50, 50) and sized 1295×828.
const WindowLayout& main_window_layout() {
  static const WindowLayout layout{"砚舟淘宝卖家工具箱", 50, 50, 1295, 828, main_controls()};
  return layout;
}

// Has an empty title and holds only a browser and a button, both placed on the window itself. The
// browser starts at (-352, -96), so its top-left part lies outside the 888×433 window. Its names
// 超文本浏览框1 and 按钮1 also occur in the main layout; parent_for and WorkMemory search only the window
// they are given.
const WindowLayout& login_window_layout() {
  static const WindowLayout layout{"",
                                   50,
                                   50,
                                   888,
                                   433,
                                   {
                                       {"超文本浏览框1", K::browser, "", -352, -96, 1224, 440},
                                       {"按钮1", K::push_button, "", 281, 353, 312, 40, "确认登录以后点我"},
                                   }};
  return layout;
}

}  // namespace yanzhou
