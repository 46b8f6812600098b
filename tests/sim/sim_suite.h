#pragma once
// One simulator for a test suite, reached through a SimClient, its state reset before every test.

#include <gtest/gtest.h>

#include "support/sim_client.h"
#include "support/sim_process.h"

namespace yanzhou::testing {

class SimSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new SimProcess();
    client_ = new SimClient(*sim_);
  }
  static void TearDownTestSuite() {
    delete client_;
    delete sim_;
    client_ = nullptr;
    sim_ = nullptr;
  }
  void SetUp() override { client_->reset(); }

  static inline SimProcess* sim_ = nullptr;
  static inline SimClient* client_ = nullptr;
};

}  // namespace yanzhou::testing
