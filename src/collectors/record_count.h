#pragma once
// How many records a service's reply holds: the occurrences of a record's marker key.

#include <cstddef>
#include <string>

namespace yanzhou {

// Records in a reply: the marker's occurrences, letter case ignored.
std::size_t record_count(const std::string& reply, const std::string& marker);

}  // namespace yanzhou
