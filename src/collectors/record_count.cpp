/*
 * Counts a reply's records as occurrences of the marker text within it.
 */
#include "collectors/record_count.h"

#include "web/codecs.h"

namespace yanzhou {

std::size_t record_count(const std::string& reply, const std::string& marker) {
  return count_occurrences(reply, marker, false);
}

}  // namespace yanzhou
