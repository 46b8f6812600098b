#pragma once
// The usage ping: a GET of /count1/count.asp on the hit counter at the start of five features. Its reply
// and any failure are ignored; with no counter host configured nothing is sent.

#include "sessions/service_config.h"

namespace yanzhou {

void usage_ping(const ServiceConfig& config, CounterId id);

}  // namespace yanzhou
