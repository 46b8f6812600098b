#pragma once
// A service's reply classified by what it is, never by words inside its records: records, none, the
// login gone, the risk control, or no usable answer at all.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/json_reply.h"
#include "web/http_transfer.h"

namespace yanzhou {

enum class ReplyKind {
  records,       // one or more records: never anything else, whatever words they hold
  no_records,    // a JSON answer without records
  login_gone,    // the not-logged-in answer in the reply's own message, or a login page (a password
                 // field, or a login address the redirects led to)
  risk_control,  // the risk answer in the reply's own fields (rgv587_flag, FAIL_SYS_USER_VALIDATE, a
                 // punish address, a refusal such as 操作过于频繁 in its message), or a slider page
  broken,        // no usable answer: the request failed, the transfer cut the body short, or it is not JSON
};

// What the transfer knows of the reply.
struct ReplyTransfer {
  TransferFailure failure = TransferFailure::none;
  std::string final_url;  // the address the last redirect led to
};

struct ServiceReply {
  ReplyKind kind = ReplyKind::broken;
  std::vector<RecordValues> records;  // filled for ReplyKind::records only
  std::string check_address;  // ReplyKind::risk_control: where the reply sends the seller for the check
};

ServiceReply read_service_reply(std::string_view body, const ReplyTransfer& transfer, std::string_view marker,
                                std::span<const RecordField> fields);

// The page a risk answer's check is solved on, for the browser of the service that gave it: the answer's
// address when it is https on the site of `service_host` (the host itself or its registrable domain),
// else `fallback`. A reply may name any address; the browser opens none elsewhere.
std::string check_page_address(std::string_view check_address, std::string_view service_host,
                               std::string fallback);

// Whether `url` is a login address: a host "login.…", or a path or fragment step named "login…".
bool is_login_address(std::string_view url);

}  // namespace yanzhou
