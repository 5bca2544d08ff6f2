#include "host/core/engine_options.h"

#include <gtest/gtest.h>

namespace halvo::host {
namespace {

TEST(EngineOptions, AltRendererValues) {
  struct Case {
    const char* value;
    int32_t option;
  } cases[] = {
      {"1", 2}, {"1x", 2}, {"1234567", 2},  // seven characters still fit the buffer
      {"0", 0}, {"", 0},   {nullptr, 0},   {"12345678", 0}, {"10000000000", 0}, {"yes", 0}, {" 1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(altRendererOption(c.value), c.option) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace halvo::host
