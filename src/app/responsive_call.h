#pragma once
// Runs a blocking call (a login confirmation's request) on a thread of its own while the window's event
// loop goes on painting; user input waits until the call is done. The call may use the window model, whose
// calls from that thread are served by this loop.

#include <QEventLoop>
#include <QMetaObject>

#include <optional>
#include <thread>
#include <type_traits>

namespace yanzhou {

// True on a thread that runs a call for the window's thread (which waits for it): such a call acts as
// the window itself, and its message boxes are the window's own.
inline thread_local bool acting_for_window = false;

template <class Call>
auto call_keeping_window_live(Call call) -> decltype(call()) {
  using Result = decltype(call());
  QEventLoop loop;
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
  std::thread worker([&] {
    acting_for_window = true;
    if constexpr (std::is_void_v<Result>) {
      call();
      result = true;
    } else {
      result = call();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if constexpr (!std::is_void_v<Result>) return *result;
}

}  // namespace yanzhou
