#pragma once
// The ad platform's report replies: JSON with figures as quoted strings, sent percent-encoded as the
// platform's own pages receive them.

#include <cstdint>
#include <string>

namespace yanzhou::sim {

// Derived words of a bid word for one day: word (the bid word marked with <b> and <\/b>), impression,
// click, ctr, cvr, avgPrice, competition.
std::string related_bidword_json(const std::string& bidword, const std::string& date, std::size_t count,
                                 std::uint64_t seed);

// A bid word's figures by placement (type 1: in-site, off-site) or device (type 2: PC, wireless): two
// records with impressionRate and the six figures.
std::string network_perspective_json(const std::string& bidword, const std::string& start_date,
                                     const std::string& end_date, int type, std::uint64_t seed);

// A bid word's figures by province: one record per province with area and five figures.
std::string area_perspective_json(const std::string& bidword, const std::string& start_date,
                                  const std::string& end_date, std::uint64_t seed);

// The reply to a request without a valid login.
std::string ad_expired_json();

// The login user info: JSON whose token string is followed by another key.
std::string login_user_info_json(const std::string& nick, const std::string& token);

// Percent-encodes as the platform does (encodeURIComponent: letters, digits and -_.!~*'() stay).
std::string percent_encode(const std::string& text);

}  // namespace yanzhou::sim
