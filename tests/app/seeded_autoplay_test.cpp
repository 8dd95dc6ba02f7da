// A seeded autopilot run repeats exactly: the same seed on a fresh data dir
// prints the same summary (all but the wall clock) and saves the same values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app_test_util.hpp"

namespace {

std::string run(const std::string& args) {
  const std::string cmd = "NL_QUIET=1 '" + std::string(NL_BINARY) + "' " + args + " 2>/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(SeededAutoplay, TheSameSeedPlaysTheSameRun) {
  nlohmann::json first, prefs_first;
  for (int i = 0; i < 2; ++i) {
    nl::test::TempDir data;
    const std::string where = " --data-dir '" + data.path().string() + "' --content '" NL_SOURCE_DIR "/data'";
    nlohmann::json line = nlohmann::json::parse(run("--headless --autoplay career --level 1 --seed 42" + where), nullptr,
                                                false);
    ASSERT_TRUE(line.is_object()) << "no summary line";
    ASSERT_TRUE(line["result"] == "complete" || line["result"] == "fail") << line.dump();
    line.erase("wall_seconds");
    nlohmann::json prefs = nlohmann::json::parse(run("--prefs" + where), nullptr, false);
    if (i == 0) {
      first = line;
      prefs_first = prefs;
    } else {
      EXPECT_EQ(line, first);
      EXPECT_EQ(prefs, prefs_first);
    }
  }
}

}  // namespace
