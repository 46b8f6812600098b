/*
 * Checks the window port's rules and sends each breach to one fault handler.
 * is_main_window_control builds a set of every control name listed by the control pages on its
 * first call, and check_control and check_may_wait_for_window test a call against the rules.
 * report_window_port_fault passes the text to the handler set through
 * set_window_port_fault_handler, or to default_fault when that handler is empty. The handler is a
 * single function-local static guarded by handler_mutex: a report copies it under the lock and
 * calls the copy outside it, so a handler can replace the handler without deadlocking.
 */
#include "jobs/window_port_rules.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "jobs/controls/ad_pages.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "jobs/controls/shell.h"
#include "tables/result_table.h"

namespace yanzhou {
namespace {

std::mutex handler_mutex;
WindowPortFaultHandler& handler() {
  static WindowPortFaultHandler instance;
  return instance;
}

// Always writes the fault to the error output, then aborts when YANZHOU_STRICT_WINDOW_PORT is
// defined or NDEBUG is not; otherwise it returns and the caller goes on.
void default_fault(const std::string& what) {
  std::fprintf(stderr, "window port fault: %s\n", what.c_str());
#if defined(YANZHOU_STRICT_WINDOW_PORT) || !defined(NDEBUG)
  std::abort();
#endif
}

}  // namespace

bool is_main_window_control(std::string_view name) {
  // Built once by the lambda on first use, from the kAll list of each control page, so a control
  // added to a page's kAll list counts with no change here.
  static const std::set<std::string_view> names = [] {
    std::set<std::string_view> all;
    auto add = [&](const auto& controls) {
      for (Control control : controls) all.insert(control.name());
    };
    add(controls::shell::kAll);
    add(controls::market::kAll);
    add(controls::integration::kAll);
    add(controls::orders::kAll);
    add(controls::area::kAll);
    add(controls::keyword_query::kAll);
    add(controls::derived::kAll);
    add(controls::ad::kAll);
    return all;
  }();
  return names.contains(name);
}

bool is_edit_box(Control control) {
  namespace c = controls;
  static const std::set<Control> boxes = {
      c::market::kKeywords,        c::market::kLowestRate,   c::market::kLowestPopularity,
      c::market::kLowestPrice,     c::market::kHighestPrice, c::market::kShortest,
      c::market::kLongest,         c::market::kDeleteWords,  c::area::kKeywords,
      c::keyword_query::kKeywords, c::derived::kKeywords,    c::derived::kWordList};
  return boxes.contains(control);
}

void report_window_port_fault(const std::string& what) {
  WindowPortFaultHandler current;
  {
    std::lock_guard lock(handler_mutex);
    // Only the copy is taken under the lock; calling it after the lock is released keeps a handler
    // that calls set_window_port_fault_handler from waiting on handler_mutex.
    current = handler();
  }
  if (current) {
    current(what);
  } else {
    default_fault(what);
  }
}

bool check_may_wait_for_window(std::string_view call) {
  // With no table lock held the wait is allowed at once and nothing is reported.
  if (table_locks_held_by_this_thread() == 0) return true;
  report_window_port_fault(std::string(call) + " waits for the window while its thread holds a table lock");
  return false;
}

void check_control(Control control) {
  if (!is_main_window_control(control.name())) report_window_port_fault("no control named " + control.str());
}

WindowPortFaultHandler set_window_port_fault_handler(WindowPortFaultHandler replacement) {
  std::lock_guard lock(handler_mutex);
  return std::exchange(handler(), std::move(replacement));
}

}  // namespace yanzhou
