/*
 * Checks that record_count counts the marker in any letter case and finds nothing in an empty
 * reply.
 */
#include "collectors/record_count.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

TEST(RecordCount, CountsTheMarkerInAnyLetterCase) {
  EXPECT_EQ(record_count(R"([{"Keyword":1},{"keyword":2},{"KEYWORD":3}])", "keyword"), 3u);
  EXPECT_EQ(record_count("", "keyword"), 0u);
}

}  // namespace
}  // namespace yanzhou
