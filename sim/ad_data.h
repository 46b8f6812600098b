#pragma once
// The ad platform's report replies: JSON with figures as quoted strings, sent percent-encoded as the
// platform's own pages receive them. The platform writes "/" as "\/" (the derived words' "<\/b>").

#include <cstdint>
#include <string>

#include "sim/reply_shape.h"

namespace yanzhou::sim {

// Derived words of a bid word for one day: word (the bid word marked with <b> and </b>), impression,
// click, ctr, cvr, avgPrice, competition.
std::string related_bidword_json(const std::string& bidword, const std::string& date, std::size_t count,
                                 std::uint64_t seed, const ReplyShape& shape = {});

// A bid word's figures by placement (type 1: in-site, off-site) or device (type 2: PC, wireless): two
// records with impressionRate and the six figures.
std::string network_perspective_json(const std::string& bidword, const std::string& start_date,
                                     const std::string& end_date, int type, std::uint64_t seed,
                                     const ReplyShape& shape = {});

// A bid word's figures by province: one record per province with area and five figures.
std::string area_perspective_json(const std::string& bidword, const std::string& start_date,
                                  const std::string& end_date, std::uint64_t seed,
                                  const ReplyShape& shape = {});

// The reply to a request without a valid login.
std::string ad_expired_json(const ReplyShape& shape = {}, std::uint64_t seed = 1);

// The reply to a report request with a parameter out of range.
std::string ad_refusal_json(const ReplyShape& shape = {}, std::uint64_t seed = 1);

// The login user info: JSON whose token string is followed by another key, or is the last key when
// `token_last`. It takes `shape` only when the shape says so (`user_info`).
std::string login_user_info_json(const std::string& nick, const std::string& token, bool token_last = false,
                                 const ReplyShape& shape = {}, std::uint64_t seed = 1);

// Percent-encodes as the platform does (encodeURIComponent: letters, digits and -_.!~*'() stay).
std::string percent_encode(const std::string& text);

}  // namespace yanzhou::sim
