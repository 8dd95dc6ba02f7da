// The ghost of the best run: it changes nothing the level does (the same run
// with it and without it), and the window shows it on a second run of level 1.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../app/app_test_util.hpp"
#include "replays/replay_file.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;

// Runs the game through the shell and returns what it prints; the exit status is dropped, so a
// failed run shows up only as empty or unparsable output. The text in env stands before the binary
// and so holds for that one process. A here-document in args must end with a newline after its
// EOF, because more text is appended and the terminator has to stand alone on its line.
std::string run(const std::string& args, const std::string& env = "") {
  const std::string cmd = "env NL_QUIET=1 " + env + " '" + std::string(NL_BINARY) + "' --content '" NL_SOURCE_DIR
                          "/data' " + args + " 2>/dev/null";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A file that cannot be opened reads as an empty string.
std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool ghost_shown(const fs::path& data) { return text_of(data / "nitrolane.log").find("ghost: the best run of level 1") != std::string::npos; }

/// A data dir whose best run of level 1 is the autopilot's, and a copy with ghosts switched off.
void two_dirs(const fs::path& on, const fs::path& off) {
  // The best run is recorded before the copy, so both directories start from the same recording
  // and differ only in the Ghosts preference set afterwards.
  run("--headless --autoplay career --level 1 --seed 21 --data-dir '" + on.string() + "'");
  ASSERT_TRUE(fs::exists(on / "replays/level-1-best.nlr"));
  fs::copy(on, off, fs::copy_options::recursive);
  run("--headless --script - --data-dir '" + off.string() + "' <<EOF\npref-int Ghosts 0\nEOF\n");
}

TEST(Ghost, TheLevelPlaysTheSameWithItAndWithout) {
  TempDir dir;
  two_dirs(dir / "on", dir / "off");
  nlohmann::json lines[2];
  std::string kept[2];
  int i = 0;
  for (const char* d : {"on", "off"}) {
    // Parsing with exceptions off turns bad output into a discarded value, which the is_object
    // check reports along with the directory's name.
    lines[i] = nlohmann::json::parse(run("--headless --autoplay career --level 1 --seed 22 --data-dir '" + (dir / d).string() + "'"),
                                     nullptr, false);
    ASSERT_TRUE(lines[i].is_object()) << d;
    // Real time differs from run to run, so it has to go before the two lines are compared.
    lines[i].erase("wall_seconds");
    kept[i] = replays::read(dir / d / "replays/last.nlr").summary.line();
    ++i;
  }
  // Without these two checks the equal results below could come from two runs that both had the
  // ghost, or both lacked it.
  EXPECT_TRUE(ghost_shown(dir / "on"));
  EXPECT_FALSE(ghost_shown(dir / "off"));
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(kept[0], kept[1]);
}

TEST(Ghost, TheSettingsSwitchTurnsItOffAndOn) {
  TempDir dir;
  const std::string out = run("--headless --script - --data-dir '" + dir.path().string() + R"(' <<EOF
scene Main_Menu
seconds 1.5
press Canvas/Home/SettingsButton
print-active Canvas/Settings/GhostRow/Switch/Marker
press Canvas/Settings/GhostRow/Switch
print-active Canvas/Settings/GhostRow/Switch/Marker
EOF
)");
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0], R"({"target":"Canvas/Settings/GhostRow/Switch/Marker","active":true})") << "on at first";
  EXPECT_EQ(lines[1], R"({"target":"Canvas/Settings/GhostRow/Switch/Marker","active":false})");
  // A separate process reads the preference back, so the switch must have reached the data
  // directory and not just the first process's memory.
  const nlohmann::json prefs = nlohmann::json::parse(run("--prefs --data-dir '" + dir.path().string() + "'"), nullptr, false);
  EXPECT_EQ(prefs["Ghosts"], 0) << "saved off: " << prefs.dump();
}

TEST(GhostInTheWindow, TheSecondRunOfLevelOneShowsIt) {
  TempDir dir;
  two_dirs(dir / "on", dir / "off");
  write_file(dir / "run.script", R"(pref-int Mode 0
pref-int "Selected Level" 1
pref-int "Levels Unlocked" 2
scene Main_Menu
frames 2
scene Level1
seconds 3.2
press Canvas/Primary/EngineButton
seconds 1.2
)");
  for (const char* d : {"on", "off"})
    run("--script '" + (dir / "run.script").string() + "' --size 640x360 --seed 5 --data-dir '" + (dir / d).string() +
            "' --screenshot '" + (dir / d).string() + ".png'",
        "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
  EXPECT_TRUE(ghost_shown(dir / "on"));
  int w[2], h[2], n[2];
  // The last argument forces three channels, so a pixel starts at 3 * (y * width + x) whatever the
  // file holds.
  unsigned char* px[2] = {stbi_load((dir / "on.png").c_str(), &w[0], &h[0], &n[0], 3),
                          stbi_load((dir / "off.png").c_str(), &w[1], &h[1], &n[1], 3)};
  ASSERT_TRUE(px[0] && px[1]) << "no screenshots";
  ASSERT_EQ(w[0], w[1]);
  ASSERT_EQ(h[0], h[1]);
  // The same run but for the see-through car on the road ahead of the player's.
  int differ = 0;
  // Only the middle of the picture is compared: at 640x360 that is rows 120 to 269 and columns 160
  // to 479, 48,000 pixels.
  for (int y = h[0] / 3; y < h[0] * 3 / 4; ++y)
    for (int x = w[0] / 4; x < w[0] * 3 / 4; ++x) {
      const unsigned char* a = px[0] + 3 * (y * w[0] + x);
      const unsigned char* b = px[1] + 3 * (y * w[0] + x);
      // The channel differences are summed, so a change of 10 in each (30) is ignored and 11, 10
      // and 10 (31) counts.
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) ++differ;
    }
  stbi_image_free(px[0]);
  stbi_image_free(px[1]);
  EXPECT_GT(differ, 400) << "the ghost is not on the screen";
}

}  // namespace
}  // namespace nl::test
