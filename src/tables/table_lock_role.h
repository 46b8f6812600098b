#pragma once
// What clang's thread-safety analysis (-Wthread-safety, the sanitize build) knows of the tables' locks:
// "some table's lock" is one capability, taken by ResultTable::lock() and lock_after_waiters() and let go
// when the Locked they return ends. A window call that waits for the window's thread is declared to
// exclude it, so a function that makes such a call while it holds a Locked does not compile. The
// analysis sees one function at a time; the run-time check of jobs/window_port_rules.h covers the rest.
// Other compilers ignore the annotations.

#if defined(__clang__)
#define YANZHOU_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define YANZHOU_THREAD_ANNOTATION(x)
#endif

// Takes the capability: the function returns a held lock.
#define YANZHOU_TAKES_TABLE_LOCK YANZHOU_THREAD_ANNOTATION(acquire_capability(yanzhou::any_table_lock))
// Lets it go: the destructor of the held lock.
#define YANZHOU_LETS_GO_TABLE_LOCK YANZHOU_THREAD_ANNOTATION(release_capability(yanzhou::any_table_lock))
// May not be called while the calling function holds a table's lock.
#define YANZHOU_NOT_UNDER_TABLE_LOCK YANZHOU_THREAD_ANNOTATION(locks_excluded(yanzhou::any_table_lock))
// A function whose lock the analysis cannot follow (a lock held for one expression, or kept in an optional).
#define YANZHOU_LOCK_NOT_ANALYSED YANZHOU_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace yanzhou {

struct YANZHOU_THREAD_ANNOTATION(capability("table lock")) TableLockRole {};
// Named in the annotations only; never touched at run time.
extern TableLockRole any_table_lock;

}  // namespace yanzhou
