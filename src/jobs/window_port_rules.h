#pragma once
// The rules of using the window port, checked where it is used:
// - every name is a control of the window (the named constants of jobs/controls/);
// - a thread that holds a table's lock never makes a call that waits for the window's thread (the
//   window's view reads the tables: both would wait for ever).
// Both are checked in every build. A fault stops a strict build (debug builds and the test presets) at
// once; a release build writes it to the error output and goes on: a call with an unknown name does
// nothing, and a call that would wait under a table lock is not made (it answers as for a missing control)
// rather than wait for ever. Tests may take the faults themselves.

#include <functional>
#include <string>
#include <string_view>

#include "jobs/control.h"

namespace yanzhou {

// Whether `name` is a control of the main window.
bool is_main_window_control(std::string_view name);
// Whether `control` is an edit box: its text is read without waiting for the window (the window keeps a
// copy of every edit box's text for the runs).
bool is_edit_box(Control control);

void report_window_port_fault(const std::string& what);
// Reports a fault when the calling thread holds a table lock (`call` names the call for the report), and
// tells whether the call may wait for the window.
bool check_may_wait_for_window(std::string_view call);
// Reports a fault when `control` is no control of the main window.
void check_control(Control control);

// Replaces what a fault does; an empty handler restores the default. Returns the handler it replaced.
using WindowPortFaultHandler = std::function<void(const std::string& what)>;
WindowPortFaultHandler set_window_port_fault_handler(WindowPortFaultHandler handler);

}  // namespace yanzhou
