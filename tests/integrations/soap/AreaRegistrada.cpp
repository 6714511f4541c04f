// The proxies' registrations are made by the area's entry, as the module makes them at load; every
// test of these programs runs after it.
#include "integrations/RegistroArea.h"

#include <gtest/gtest.h>

namespace {

struct AreaRegistrada : ::testing::Environment {
  void SetUp() override { integrations::RegistraArea(); }
};

const auto* const ambiente = ::testing::AddGlobalTestEnvironment(new AreaRegistrada);

}  // namespace
