/*
 * Builds the service settings from the built-in defaults, with environment variables laid over
 * them. It also maps each feature's counter id to the number the usage ping sends.
 */
#include "sessions/service_config.h"

#include <cstdlib>

namespace yanzhou {

ServiceConfig ServiceConfig::from_environment() {
  ServiceConfig config;
  auto take = [](const char* name, std::string& value) {
    // An unset variable keeps the default. A variable set to an empty text overwrites the default
    // with an empty host.
    if (const char* set = std::getenv(name)) value = set;
  };
  take("YANZHOU_ADVISOR_HOST", config.advisor_host);
  take("YANZHOU_MARKET_HOST", config.market_host);
  take("YANZHOU_AD_HOST", config.ad_host);
  take("YANZHOU_COUNTER_HOST", config.counter_host);
  take("YANZHOU_NOTICE_HOST", config.notice_host);
  take("YANZHOU_NOTICE_HOST2", config.notice_host2);
  take("YANZHOU_WELCOME_URL", config.welcome_url);
  if (const char* scale = std::getenv("YANZHOU_PAUSE_SCALE")) {
    char* end = nullptr;
    // strtod reads the leading number: "0.5x" gives 0.5, while "abc" leaves end at scale and is
    // ignored. Values such as 2 or -1, and NaN, fail the range test and keep 1.
    double value = std::strtod(scale, &end);
    if (end != scale && value >= 0 && value <= 1) config.pause_scale = value;  // pauses are only shortened
  }
  return config;
}

std::string ServiceConfig::counter_id(CounterId id) {
  switch (id) {
    case CounterId::market:
      return "10001";
    case CounterId::network:
      return "10002";
    case CounterId::area:
      return "10003";
    case CounterId::integration:
      return "10004";
    case CounterId::order:
      return "10005";
  }
  // A value outside the listed enumerators gives an empty id.
  return {};
}

}  // namespace yanzhou
