/*
 * Plays shipped clips through an AudioSource and checks both what the source reports and which
 * voices the silent backend holds. Each scene is built first, then frames are run by hand, and
 * fields written directly are picked up at the next frame. The last test swaps in the device
 * backend and closes it again, since the backend is shared by the whole process.
 */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace nl::test {
namespace {

// A source and a clip of the shipped audio folder; headless frames of 1/60 s.
struct AudioScene {
  Engine engine;
  AudioSource* source = nullptr;
  AudioClip* clip = nullptr;

  explicit AudioScene(const char* file = "ding.wav", bool loop = false) {
    // Hooks wait until this scope closes at the end of the constructor, so they find the clip and
    // its file already set.
    Engine::BuildScope scope(engine);
    SceneObject& assets = engine.create_object("Assets");
    assets.set_active(false);
    clip = &engine.create_object("Clip", &assets).add_component<AudioClip>();
    clip->file = file;
    source = &engine.create_object("Speaker").add_component<AudioSource>();
    source->clip = clip;
    source->loop = loop;
  }
  // Rounds rather than truncates, as a product just under a whole number would lose a frame; 0.3 s
  // gives 18 frames.
  void run_seconds(double s) { engine.run_frames(static_cast<std::uint64_t>(std::lround(s * 60))); }
};

TEST(AudioSource, OneShotEndsWithItsClipAndALoopGoesOn) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "one-shot");
    AudioScene s("ding.wav", loop);  // 0.6 s
    s.engine.run_frame();
    s.source->volume = 0.7f;
    s.source->play();
    EXPECT_TRUE(s.source->is_playing());
    EXPECT_FLOAT_EQ(s.clip->length, 0.6f);
    auto voices = audio::silent_voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].path.filename(), "ding.wav");
    EXPECT_FLOAT_EQ(voices[0].volume, 0.7f);
    s.run_seconds(0.3);
    EXPECT_NEAR(s.source->play_position(), 0.3f, 0.02f);
    // 0.8 s in all, past the 0.6 s clip: the one-shot is over, the loop about 0.2 s into its
    // second pass.
    s.run_seconds(0.5);
    EXPECT_EQ(s.source->is_playing(), loop);
    EXPECT_EQ(s.source->playing, loop) << "the field follows the sound";
    s.source->stop();
    EXPECT_FALSE(s.source->is_playing());
    EXPECT_TRUE(audio::silent_voices().empty());
  }
}

TEST(AudioSource, FieldChangesFromOutsideTakeEffectAtTheNextFrame) {
  AudioScene s("rain.wav", true);
  s.engine.run_frame();
  s.source->playing = true;  // as the console's set does
  s.engine.run_frame();
  ASSERT_TRUE(s.source->is_playing());

  AudioClip& other = s.engine.create_object("Other").add_component<AudioClip>();
  other.file = "ding.wav";
  s.source->clip = &other;
  s.source->volume = 0.25f;
  s.engine.run_frame();
  auto voices = audio::silent_voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].path.filename(), "ding.wav") << "a new clip while playing plays from its start";

  s.source->volume = 0.5f;
  s.engine.run_frame();
  EXPECT_FLOAT_EQ(audio::silent_voices().at(0).volume, 0.5f);

  // No frame is run after this, so the stop has to happen within the call.
  s.source->object().set_active(false);
  EXPECT_FALSE(s.source->playing) << "a source that leaves the hierarchy stops";
  EXPECT_TRUE(audio::silent_voices().empty());
}

TEST(AudioSource, PlayOnStartAndEmptyClip) {
  AudioScene s("button_click.wav");
  s.source->play_on_start = true;
  s.engine.run_frame();
  EXPECT_TRUE(s.source->is_playing());
  s.source->clip = nullptr;
  // The first clip is still playing here, so play() without a clip must also end that sound.
  s.source->play();
  EXPECT_FALSE(s.source->is_playing()) << "an empty clip plays nothing";
  EXPECT_TRUE(audio::silent_voices().empty());
}

TEST(AudioClip, FilesThatCannotPlayAreLoggedAndSilent) {
  const char* bad[] = {"no_such_sound.wav", "../config.json", "/etc/passwd", "", "../scenes/build_list.json"};
  for (const char* file : bad) {
    SCOPED_TRACE(file);
    AudioScene s(file);
    s.engine.run_frame();
    s.source->play();
    EXPECT_FALSE(s.source->is_playing());
    EXPECT_TRUE(audio::silent_voices().empty());
    auto lines = log::recent(3);
    ASSERT_FALSE(lines.empty());
    // An empty name would be found in every string, so that case looks for a pair of quotes in the
    // line.
    EXPECT_NE(lines.back().find(file[0] ? file : "\"\""), std::string::npos) << lines.back();
  }
}

TEST(AudioListener, VolumeIsClampedAndStartsAtOneEveryRun) {
  {
    Engine e;
    struct Case {
      float in, out;
    } cases[] = {{0.3f, 0.3f}, {-1, 0}, {7, 1}, {NAN, 1}, {INFINITY, 1}};
    for (auto c : cases) {
      // A known level to start from: NaN must leave 0.6 in place, while infinity is clamped to 1.
      AudioListener::set_volume(0.6f);
      AudioListener::set_volume(c.in);
      EXPECT_FLOAT_EQ(AudioListener::volume(), std::isnan(c.in) ? 0.6f : c.out) << c.in;
    }
  }
  Engine next;
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST(AudioDevice, PlaysAndStopsOnTheDummyDriver) {
  // SDL reads this when it opens audio, so it has to be set before open_device().
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioScene s("rain.wav", true);
  ASSERT_TRUE(audio::open_device());
  EXPECT_EQ(audio::backend().name(), "openal");
  s.engine.run_frame();
  s.source->play();
  EXPECT_TRUE(s.source->is_playing());
  EXPECT_FLOAT_EQ(s.clip->length, 2.0f);
  s.source->stop();
  EXPECT_FALSE(s.source->is_playing());
  // Started again so that the device is closed while a voice is playing.
  s.source->play();
  audio::close_device();
  EXPECT_EQ(audio::backend().name(), "silent");
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace nl::test
