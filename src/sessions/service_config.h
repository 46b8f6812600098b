#pragma once
// The hosts the program talks to and the usage counter's ids. Built-in defaults are the real Taobao hosts;
// the maker's notice hosts and the hit counter have none, so nothing goes to a third party unless it is
// configured. Environment variables override them.

#include <string>

namespace yanzhou {

enum class CounterId { market, network, area, integration, order };

struct ServiceConfig {
  std::string advisor_host = "sycm.taobao.com";
  std::string market_host = "sycm.taobao.com";
  std::string ad_host = "subway.simba.taobao.com";
  std::string counter_host;  // none: no usage ping is sent
  std::string notice_host;   // none: the notice is not read
  std::string notice_host2;
  std::string welcome_url;  // none: the page bundled with the program
  // The collectors' pauses are multiplied by this. 1 but in tests, benchmarks and the simulator demo
  // (YANZHOU_PAUSE_SCALE), which shorten them.
  double pause_scale = 1.0;

  // YANZHOU_ADVISOR_HOST, YANZHOU_MARKET_HOST, YANZHOU_AD_HOST, YANZHOU_COUNTER_HOST, YANZHOU_NOTICE_HOST,
  // YANZHOU_NOTICE_HOST2, YANZHOU_WELCOME_URL, YANZHOU_PAUSE_SCALE over the defaults.
  static ServiceConfig from_environment();

  static std::string counter_id(CounterId id);
};

}  // namespace yanzhou
