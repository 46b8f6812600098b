/*
 * Holds, built once, the context menu of each result table: a title, the table's name and a tree
 * of items, where an item with command none opens its children as a submenu and any other item
 * runs its command. context_menus hands out the whole list, and context_menu_of picks the one menu
 * whose table name matches. Four of the five menus end with the same retry item, shared through
 * one constant.
 */
#include "tables/context_menus.h"

namespace yanzhou {
namespace {

// Beside each collector's own commands: a run of the keywords its last run got no answer for.
constexpr const char* kRetryUnanswered = "重新获取失败的关键词";

}  // namespace

const std::vector<ContextMenu>& context_menus() {
  using C = RowCommand;
  // A function-local static, filled on the first call and kept for the life of the program, so the
  // pointers that context_menu_of returns stay valid.
  static const std::vector<ContextMenu> menus = {
      {"生意参谋",
       "市场行情列表框",
       {{"清空", C::delete_all, {}},
        {"勾选",
         C::none,
         {{"全选", C::tick_all, {}},
          {"反选", C::invert, {}},
          {"全部取消", C::untick_all, {}},
          {"区间勾选", C::start_range, {}}}},
        {"选中处理", C::none, {{"复制选中", C::copy_ticked, {}}, {"删除选中", C::delete_ticked, {}}}},
        {"执行操作",
         C::none,
         {{"暂停", C::market_pause, {}}, {"继续", C::market_continue, {}}, {"停止", C::market_stop, {}}}},
        {kRetryUnanswered, C::retry_unanswered, {}}}},
      {"地域透视",
       "地域列表框",
       {{"全部删除", C::delete_all, {}},
        {"全选列表", C::tick_all, {}},
        {"全部取消选中", C::untick_all, {}},
        {"区间选中", C::start_range, {}},
        {"复制列表选中", C::copy_ticked, {}},
        {"删除选中数据", C::delete_ticked, {}},
        {kRetryUnanswered, C::retry_unanswered, {}}}},
      {"直通车关键词查询",
       "直通车关键词列表",
       {{"删除全部", C::delete_all, {}},
        {"勾选数据",
         C::none,
         {{"全选关键词", C::tick_all, {}},
          {"取消全选关键词", C::untick_all, {}},
          {"反选关键词", C::invert, {}},
          {"区间选择", C::start_range, {}}}},
        {"处理选中",
         C::none,
         {{"复制选中关键词", C::copy_ticked, {}}, {"删除选中关键词", C::delete_ticked, {}}}},
        {"操作执行",
         C::none,
         {{"暂停搜索", C::query_pause, {}},
          {"继续搜索", C::query_continue, {}},
          {"停止搜索", C::query_stop, {}}}},
        {kRetryUnanswered, C::retry_unanswered, {}}}},
      {"直通车衍生词",
       "直通车衍生词列表",
       {{"清空全部", C::delete_all, {}},
        {"勾选选项",
         C::none,
         {{"全选衍生词", C::tick_all, {}},
          {"取消全选衍生词", C::untick_all, {}},
          {"反选衍生词", C::invert, {}}}},
        {"处理选项",
         C::none,
         {{"复制选中衍生词", C::copy_ticked, {}}, {"删除选中衍生词", C::delete_ticked, {}}}},
        {kRetryUnanswered, C::retry_unanswered, {}}}},
      {"关键词整合",
       "整合列表框",
       {{"复制选取关键词", C::copy_ticked, {}}, {"区间选中关键词", C::start_range, {}}}},
  };
  return menus;
}

const ContextMenu* context_menu_of(const std::string& table) {
  // A linear scan over five menus; the table names are all distinct, so at most one can match.
  for (const ContextMenu& menu : context_menus()) {
    if (menu.table == table) return &menu;
  }
  // A table listed nowhere here, such as 订单列表框, gets no menu.
  return nullptr;
}

}  // namespace yanzhou
