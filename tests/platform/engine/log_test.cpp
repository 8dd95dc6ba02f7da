#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/log.hpp"

namespace nl::test {
namespace {

TEST(Log, LinesAreCutAt2KBAndNeverInsideACharacter) {
  log::clear_recent();
  const std::string address = "https://example.com/" + std::string(100'000, 'a');
  log::info(address);
  // "é" is two bytes; the 2048th byte is the first of one.
  const std::string accented = std::string(2047, 'a') + "\xc3\xa9" + std::string(10, 'b');
  log::info(accented);
  log::info("short");
  auto lines = log::recent(3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], address.substr(0, 2048) + "... (97972 bytes cut)");
  EXPECT_EQ(lines[1], std::string(2047, 'a') + "... (12 bytes cut)");
  EXPECT_EQ(lines[2], "short");
}

}  // namespace
}  // namespace nl::test
