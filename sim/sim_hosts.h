#pragma once
// The host names the simulator answers for.

#include <string>
#include <vector>

namespace yanzhou::sim {

struct SimHosts {
  std::string advisor = "sycm.sim.test";     // Business Advisor
  std::string market = "sycm-mq.sim.test";   // its market service
  std::string ad = "subway.sim.test";        // the ad platform
  std::string notice = "notice.sim.test";    // the maker's notice host
  std::string notice2 = "notice2.sim.test";  // its second notice host
  std::string counter = "count.sim.test";    // the hit counter

  std::vector<std::string> all() const { return {advisor, market, ad, notice, notice2, counter}; }
};

}  // namespace yanzhou::sim
