#pragma once
// The C library's time conversions (mktime, localtime) read the time zone again on every call and rewrite
// the library's copy of its name, under a lock of the library's own that ThreadSanitizer cannot see. The
// program makes them one at a time under this lock: its own (day_text) and those made inside libzip, which
// converts each member's DOS time as it opens an archive or a member.

#include <mutex>

namespace yanzhou {

std::mutex& time_conversion_lock();

}  // namespace yanzhou
