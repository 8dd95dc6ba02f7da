// The shipped Level1 scene, played through the console from start-up to the
// completion dialog and back to the menu.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace {

using nlohmann::json;

struct ScriptRun {
  int status = -1;
  std::vector<json> lines;
  std::string raw;
};

ScriptRun run_script(const std::string& script) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("nl-career-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string cmd = std::string(NL_BINARY) + " --headless --memory-mb 4096 --data-dir '" + dir.string() +
                    "' --script '" + script + "' 2>&1";
  ScriptRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) r.raw += buf.data();
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::size_t start = 0;
  while (start < r.raw.size()) {
    std::size_t end = r.raw.find('\n', start);
    std::string line = r.raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line[0] == '{') r.lines.push_back(json::parse(line, nullptr, false));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::filesystem::remove_all(dir);
  return r;
}

TEST(CareerScript, LevelFourCompletedThroughTheConsole) {
  ScriptRun r = run_script(NL_SOURCE_DIR "/tests/fixtures/level-play/career_level_complete.script");
  ASSERT_EQ(r.status, 0) << r.raw;
  ASSERT_EQ(r.lines.size(), 21u) << r.raw;
  auto active = [&](std::size_t i, const char* target, bool want) {
    EXPECT_EQ(r.lines[i], (json{{"target", target}, {"active", want}})) << "line " << i;
  };
  auto value = [&](std::size_t i) { return r.lines[i].at("value"); };

  active(0, "Levels/Level4", true);
  active(1, "Levels/Level1", false);
  EXPECT_EQ(value(2), 7);
  EXPECT_EQ(value(3), 200.0) << "twice the allowed 100 s";
  active(4, "Canvas/Loading", true);
  active(5, "Canvas/Loading", false);
  active(6, "Canvas/CountDown/Three", true);
  active(7, "Canvas/CountDown", false);
  active(8, "Canvas/Primary/EngineButton", true);
  EXPECT_EQ(value(9), true);
  active(10, "Canvas/DriveCanvas/Controls", true);

  EXPECT_EQ(value(11), "   3200");
  EXPECT_EQ(value(12), 3);
  active(13, "Canvas/LevelComplete", true);
  active(14, "Canvas/Primary", false);
  active(15, "Canvas/LevelComplete/DoubleXpButton", true);
  const json& prefs = r.lines[16].at("prefs");
  EXPECT_EQ(prefs.at("XP"), 3200);
  EXPECT_EQ(prefs.at("Levels Unlocked"), 5);
  EXPECT_EQ(prefs.at("Selected Level"), 4);

  EXPECT_NEAR(r.lines[17].at("time_scale").get<double>(), 0.00001, 1e-9);
  active(18, "Canvas/LevelComplete/Stars/Star3", true);
  EXPECT_EQ(r.lines[19].at("scene"), "Main_Menu");
  EXPECT_DOUBLE_EQ(r.lines[20].at("time_scale").get<double>(), 1.0);
}

}  // namespace
