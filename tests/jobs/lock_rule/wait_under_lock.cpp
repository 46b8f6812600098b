// Must not compile with clang's thread-safety analysis: a window call that waits, made while the function
// holds a table's lock. Built with -DLOCK_RELEASED_FIRST, the lock ends before the call and it compiles.

#include "jobs/controls/shell.h"
#include "jobs/window_model.h"

namespace yanzhou {

void tell_rows(WindowModel& window, ResultTable& table) {
#ifdef LOCK_RELEASED_FIRST
  int rows = 0;
  {
    auto locked = table.lock();
    rows = locked.row_count();
  }
#else
  auto locked = table.lock();
  const int rows = locked.row_count();
#endif
  window.show_message(std::to_string(rows));
}

}  // namespace yanzhou
