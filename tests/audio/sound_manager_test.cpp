/*
 * Runs the shipped sound manager in a small engine with an in-memory store, and checks which clip
 * each of its channels plays, how loud, and which volumes are saved. Each test first builds a
 * SoundScene, which loads a scene, runs a frame and ties two sliders to the manager; after that
 * the manager is reached through the static SM::_instance. A slider move goes through its action
 * to the manager, which sets the volume and saves it, while a volume set by code goes to the
 * slider without being saved.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "audio/sound_manager_script.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace nl::test {
namespace {

using SM = SoundManager_Script;

// Two scenes that each hold the shipped sound manager prefab, and a menu
// with the two volume sliders bound as the settings screen binds them.
struct SoundScene {
  // Declared before the engine, which is given a raw pointer to it: members are destroyed in
  // reverse order, so the store outlives the engine.
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  std::shared_ptr<Content> content = std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data"));
  Engine engine;
  Slider* volume = nullptr;
  Slider* music = nullptr;

  SoundScene() {
    set_content(content);
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list({{"First", ""}, {"Menu", ""}});
    // The scene entry is ignored, so both scenes get a manager of their own. Loading "Menu"
    // therefore brings in the duplicate that the first test needs.
    engine.scenes().set_builder([this](Engine& e, const SceneEntry&) {
      content->build_json(e, {{"objects", {{{"prefab", "sound_manager"}, {"name", "SoundManager"}}}}}, "test scene");
    });
    engine.load_scene_now(0);
    engine.run_frame();
    // The sliders' actions point at the manager's object, so they can be made only after the load
    // and first frame have set SM::_instance.
    volume = &slider("VolumeSlider", "changeVolume");
    music = &slider("MusicSlider", "changeMusic_Vol");
    sm().volumeSilder = volume;
    sm().musicSilder = music;
  }
  ~SoundScene() { set_content(nullptr); }

  Slider& slider(const char* name, const char* op) {
    Slider& s = engine.create_object(name).add_component<Slider>();
    s.value = 1;
    s.on_change = Action{&sm().object(), op, nullptr};
    return s;
  }
  static SM& sm() { return *SM::_instance; }
  // A null channel, a stopped one and one without a clip all read as "(silent)", so one string
  // comparison checks both the clip and that it is playing.
  static std::string playing_file(AudioSource* ch) {
    return ch && ch->is_playing() && ch->clip ? ch->clip->file : std::string("(silent)");
  }
  // Objects already marked for destruction are left out, so a duplicate on its way out does not
  // count.
  int managers() const {
    int n = 0;
    engine.for_each_object([&](SceneObject& o) { n += o.get_component<SM>() && !o.destroy_pending() ? 1 : 0; });
    return n;
  }
};

TEST(SoundManager, TheFirstOneSurvivesLoadsAndTheDuplicateGoes) {
  SoundScene s;
  SM* first = &SoundScene::sm();
  first->playMusic_Sound(first->mmSound);
  // 0.4 differs from the 0.08 at which music starts, so finding it after the load shows that the
  // channel was kept and not started afresh.
  first->set_AudioListinerMusic(0.4f);

  s.engine.scenes().load("Menu");
  s.engine.run_frame();  // the load, with a second sound manager in it
  s.engine.run_frame();  // which is gone at the end of its first frame
  EXPECT_EQ(s.managers(), 1);
  ASSERT_EQ(SM::_instance.get(), first);
  EXPECT_TRUE(first->object().keep_across_loads);
  EXPECT_EQ(SoundScene::playing_file(first->music_channel()), "menu_music.wav") << "channels keep playing";
  EXPECT_FLOAT_EQ(first->music_channel()->volume, 0.4f);
  EXPECT_EQ(audio::silent_voices().size(), 1u) << "the duplicate never made a sound";
}

TEST(SoundManager, MusicStartsAtTheFixedVolumeAndTheMenuSetsTheSaved) {
  SoundScene s;
  // Saved before the music starts, to show that playMusic_Sound does not pick it up: the channel
  // still begins at 0.08.
  s.prefs->set_float("savedMusicVolume", 0.9f);
  SM& sm = SoundScene::sm();
  sm.playMusic_Sound(sm.gpSound_2);
  EXPECT_EQ(SoundScene::playing_file(sm.music_channel()), "gameplay_music.wav");
  EXPECT_FLOAT_EQ(sm.music_channel()->volume, 0.08f);

  sm.set_AudioListinerMusic(0.5f);
  sm.set_AudioListinerVolume(0.3f);
  EXPECT_FLOAT_EQ(sm.music_channel()->volume, 0.5f);
  EXPECT_FLOAT_EQ(s.music->value, 0.5f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
  EXPECT_FLOAT_EQ(s.volume->value, 0.3f);
  // The frames give a slider changed by code the chance to run its action, which would have
  // written the key.
  s.engine.run_frames(2);
  EXPECT_FALSE(s.prefs->has_key("savedVolume")) << "applying a saved value does not write it again";

  // A hand-edited store: the nearest volume, or the value left as it was.
  sm.set_AudioListinerMusic(3.0f);
  EXPECT_FLOAT_EQ(sm.music_channel()->volume, 1.0f);
  // NaN has no nearest volume, so the listener and the slider both keep the 0.3 set above.
  sm.set_AudioListinerVolume(NAN);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
  EXPECT_FLOAT_EQ(s.volume->value, 0.3f);
}

TEST(SoundManager, MovingASliderSetsAndSavesItsVolume) {
  SoundScene s;
  SM& sm = SoundScene::sm();
  sm.playMusic_Sound(sm.mmSound);
  s.volume->slide(0.3f);
  s.music->slide(0.6f);
  s.engine.run_frame();
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
  // The fallback of -1 is outside the volume range, so a key that was never written fails the
  // check.
  EXPECT_FLOAT_EQ(s.prefs->get_float("savedVolume", -1), 0.3f);
  EXPECT_FLOAT_EQ(sm.music_channel()->volume, 0.6f);
  EXPECT_FLOAT_EQ(s.prefs->get_float("savedMusicVolume", -1), 0.6f);
}

TEST(SoundManager, EachEffectReplacesTheLastOnTheEffectChannel) {
  struct Case {
    void (SM::*op)();
    const char* file;
  } cases[] = {{&SM::buttonClickSound, "button_click.wav"},  {&SM::slidingClickSound, "sliding.wav"},
               {&SM::CountDownEffect, "countdown.wav"},      {&SM::cashAddupSound, "cash_collect.wav"},
               {&SM::CharacterSelectSound, "character.wav"}, {&SM::RaceStartSoundEffect, "start_race.wav"},
               {&SM::dingSoundEffect, "ding.wav"},           {&SM::EngineSoundEffect, "engine.wav"},
               {&SM::DeathSoundEffect, "death.wav"},         {&SM::StartEngineSound, "start_engine.wav"}};
  SoundScene s;
  SM& sm = SoundScene::sm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Gives each effect a sound to replace. In the first row it is the same clip, which must
    // restart and not play twice.
    sm.buttonClickSound();
    (sm.*c.op)();  // two in one frame: the second restarts the channel
    EXPECT_EQ(SoundScene::playing_file(sm.effect_channel()), c.file);
    EXPECT_NEAR(sm.effect_channel()->play_position(), 0, 1e-6);
    EXPECT_EQ(audio::silent_voices().size(), 1u) << "one sound is heard";
    s.engine.run_frame();
  }
  sm.dingSoundEffect();
  // Called while the ding plays: it stops that too, and leaves characterSound as the channel's
  // clip.
  sm.CharacterSelectSoundStop();
  EXPECT_FALSE(sm.effect_channel()->is_playing()) << "stops whatever was playing";
  EXPECT_EQ(sm.effect_channel()->clip.get(), sm.characterSound.get());
}

TEST(SoundManager, RaceStartIsLogged) {
  SoundScene s;
  SoundScene::sm().RaceStartSoundEffect();
  // Reads only the newest log line, so anything logged after the race start would fail this test.
  auto lines = log::recent(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "race start");
}

TEST(SoundManager, OutcomeJinglesAndRain) {
  SoundScene s;
  SM& sm = SoundScene::sm();
  sm.levelFail_Or_CompleteSound(sm.levelComplete);
  EXPECT_EQ(SoundScene::playing_file(sm.outcome_channel()), "level_complete.wav");
  sm.buttonClickSound();
  EXPECT_TRUE(sm.outcome_channel()->is_playing()) << "effects do not cut the jingle";
  sm.Stop_levelFail_Or_CompleteSound();
  EXPECT_FALSE(sm.outcome_channel()->is_playing());

  // The console and buttons name the clip by its field.
  const TypeDesc* t = type_of(sm);
  ASSERT_NE(t, nullptr);
  // The string is the name of the manager's field, and the call must turn it into that field's
  // clip. The channel was stopped just above, so the jingle heard next can only come from this
  // call.
  OpArg arg{ArgKind::String, 0, 0, false, "levelFail"};
  t->op("levelFail_Or_CompleteSound")->call(sm, arg);
  EXPECT_EQ(SoundScene::playing_file(sm.outcome_channel()), "level_fail.wav");

  AudioSource* rain = sm.ambient_channel();
  // Set away from full volume so that the reset to 1 can be seen. playRainMusic_Sound sets the
  // clip and the volume but does not start a stopped channel.
  rain->volume = 0.2f;
  sm.playRainMusic_Sound();
  EXPECT_EQ(rain->clip.get(), sm.rainSound.get());
  EXPECT_FLOAT_EQ(rain->volume, 1.0f);
  s.engine.run_frame();
  EXPECT_FALSE(rain->is_playing()) << "not started here";
  rain->play();
  sm.playRainMusic_Sound();
  s.engine.run_frame();
  EXPECT_EQ(SoundScene::playing_file(rain), "rain.wav") << "an ambient channel already playing goes on";
}

}  // namespace
}  // namespace nl::test
