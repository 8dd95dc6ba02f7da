// The device's mixer, pulled by hand: a voice's pitch, where it is heard from,
// how it fades with distance and how its motion shifts it (Doppler), measured
// in the mixed samples. The shipped engine loop's strongest tone is 110 Hz.
#include <gtest/gtest.h>

#include "platform/audio/audio_backend.hpp"
#include "spectrum.hpp"

namespace nl::test {
namespace {

const std::filesystem::path kEngine = NL_SOURCE_DIR "/data/audio/engine_loop.wav";

struct Mix {
  std::unique_ptr<audio::OfflineMix> mix = audio::make_offline_mix(44100);
  std::uint64_t voice = 0;

  Mix() {
    if (!mix) return;
    mix->load(kEngine);
    voice = mix->start(kEngine, true, 0.5f);
    audio::ListenerPose ear;  // at the origin, looking along +z
    mix->set_listener(ear);
  }
  Stereo record(double seconds) {
    Stereo s;
    s.samples.resize(static_cast<std::size_t>(seconds * 44100) * 2);
    mix->render(s.samples.data(), static_cast<int>(s.frames()));
    return s;
  }
  void place(glm::vec3 at, glm::vec3 velocity = glm::vec3(0.0f)) {
    audio::Placement p;
    p.position = at;
    p.velocity = velocity;
    p.min_distance = 4;
    p.max_distance = 250;
    mix->place(voice, p);
  }
};

TEST(OpenAlMix, PitchScalesTheEnginesTone) {
  Mix m;
  ASSERT_TRUE(m.mix && m.voice);
  EXPECT_NEAR(dominant_hz(m.record(0.5), 2048, 16384, 40, 600), 110, 3);
  m.mix->set_pitch(m.voice, 1.5f);
  m.record(0.05);  // the change reaches the mixer
  EXPECT_NEAR(dominant_hz(m.record(0.5), 2048, 16384, 40, 600), 165, 4);
}

TEST(OpenAlMix, APlacedVoiceIsPannedAndFadesWithDistance) {
  Mix m;
  ASSERT_TRUE(m.mix && m.voice);
  Stereo flat = m.record(0.3);
  EXPECT_NEAR(rms(flat, 0, 2048), rms(flat, 1, 2048), rms(flat, 0, 2048) * 0.02) << "heard flat: centred";

  m.place({5, 0, 0});  // on the listener's right
  m.record(0.05);
  Stereo right = m.record(0.3);
  EXPECT_GT(rms(right, 1, 2048), 1.5 * rms(right, 0, 2048));

  m.place({-5, 0, 0});
  m.record(0.05);
  Stereo left = m.record(0.3);
  EXPECT_GT(rms(left, 0, 2048), 1.5 * rms(left, 1, 2048));

  m.place({0, 0, 4});  // ahead at the full-volume radius, then ten times further
  m.record(0.05);
  const double near = rms(m.record(0.3), 0, 2048);
  m.place({0, 0, 40});
  m.record(0.05);
  const double far = rms(m.record(0.3), 0, 2048);
  EXPECT_LT(far, 0.2 * near);
  EXPECT_GT(far, 0.0);
}

TEST(OpenAlMix, ACarComingIsHigherThanOneGoing) {
  Mix m;
  ASSERT_TRUE(m.mix && m.voice);
  m.place({0, 0, 30}, {0, 0, -30});  // ahead, coming at 30 m/s
  m.record(0.05);
  const double coming = dominant_hz(m.record(0.5), 2048, 16384, 40, 600, 0.5);
  m.place({0, 0, 30}, {0, 0, 30});  // going away as fast
  m.record(0.05);
  const double going = dominant_hz(m.record(0.5), 2048, 16384, 40, 600, 0.5);
  // (c + v) / (c - v) with the speed of sound 343 m/s: about 1.19.
  EXPECT_NEAR(coming / going, 373.3 / 313.3, 0.04) << coming << " Hz coming, " << going << " Hz going";
}

}  // namespace
}  // namespace nl::test
