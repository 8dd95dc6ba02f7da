// The engine heard: a windowed run of the shipped level records its mixed
// sound through SDL's disk driver (raw 16-bit stereo at 44.1 kHz), and the
// strongest low tone of the recording climbs as the player's car speeds up.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_test_util.hpp"
#include "platform/audio/spectrum.hpp"

namespace {

using nl::test::TempDir;

TEST(EngineRecording, TheEnginesToneClimbsAsTheCarAccelerates) {
  TempDir dir;
  nl::test::write_file(dir / "drive.script",
                       "pref-int \"Mode\" 0\n"
                       "pref-int \"Selected Level\" 1\n"
                       "scene Level1\n"  // straight in: no sound manager, so no music, the engines alone
                       "seconds 3.1\n"
                       "press Canvas/Primary/EngineButton\n"
                       "set @DriveControls gas 1\n"
                       "seconds 8\n");
  const std::string raw = (dir / "sound.raw").string();
  // Mesa's unloaded modules look like leaks to the address sanitizer.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                          raw + "' " +
                          NL_BINARY + " --size 640x360 --data-dir '" + (dir / "data").string() + "' --script '" +
                          (dir / "drive.script").string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir / "out.txt").rdbuf();

  nl::test::Stereo s;
  {
    std::ifstream in(raw, std::ios::binary);
    ASSERT_TRUE(in) << "no recording";
    in.seekg(0, std::ios::end);
    s.samples.resize(static_cast<std::size_t>(in.tellg()) / 2);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(s.samples.data()), static_cast<std::streamsize>(s.samples.size() * 2));
  }
  // Silence before the level, then the idling engines, then the climb. The
  // script runs faster than the sound device plays, by how fast this machine
  // draws: the sounding part is cut into a dozen windows, each at least long
  // enough (0.09 s) to tell the engine's tone from its next harmonic.
  std::size_t first = 0;
  while (first + 512 <= s.frames() && nl::test::rms(s, 0, first, first + 512) < 100) first += 512;
  const std::size_t window = std::clamp<std::size_t>((s.frames() - std::min(first, s.frames())) / 12, 4096, 8192);
  std::vector<double> tones;
  for (std::size_t at = first; at + window <= s.frames(); at += window)
    tones.push_back(nl::test::dominant_hz(s, at, window, 35, 300, 1));
  ASSERT_GE(tones.size(), 6u) << "too little sound recorded: " << s.frames() << " frames";
  std::string seen;
  for (double t : tones) seen += std::to_string(static_cast<int>(t)) + " ";
  // Idling at half the clip's 110 Hz; near the top speed well over twice that.
  EXPECT_NEAR(tones.front(), 55, 8) << seen;
  EXPECT_GT(tones.back(), 2.2 * tones.front()) << seen;
  // Over the drive, the tone goes one way: up.
  const std::size_t half = tones.size() / 2;
  for (std::size_t i = half; i < tones.size(); ++i) EXPECT_GE(tones[i], tones[half - 1] - 6) << seen;
  EXPECT_GT(tones.back(), tones[half]) << seen;
}

}  // namespace
