/*
 * Plays the game's sounds by putting a clip on one of a few child audio sources and starting it
 * through play_on. Channels are looked up again on each call and not cached, so an operation works
 * with the children as they are at that moment. Volumes travel two ways: the set_ methods take a
 * value, apply it and move the slider to match, while changeVolume and changeMusic_Vol read the
 * slider, apply its value and write it to the preferences. The table at the end makes the fields
 * and operations reachable by name.
 */
#include "audio/sound_manager_script.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/statics.hpp"
#include "platform/scene_data/reflect.hpp"

nl::Ref<SoundManager_Script> SoundManager_Script::_instance;

namespace {
// While _instance refers to a manager, on_create destroys the object of a different one, so
// emptying the reference is what lets a later manager register.
const nl::StaticReset reset_sound_manager([] { SoundManager_Script::_instance.reset(); });

// Saved volumes outside 0..1 (a hand-edited store) play at the nearest volume.
bool usable_volume(float& v, const char* what) {
  // This has to come before the range test: comparisons with NaN are false, so NaN would pass as a
  // volume in range.
  if (std::isnan(v)) {
    nl::log::warnf("sound manager: {} is not a number; left as it was", what);
    return false;
  }
  if (v < 0 || v > 1) {
    nl::log::warnf("sound manager: {} {} is outside 0..1; using {}", what, v, std::clamp(v, 0.0f, 1.0f));
    // v is the caller's own variable, so the clamped value is what gets applied and shown on the
    // slider: 1.4 becomes 1 and -0.2 becomes 0.
    v = std::clamp(v, 0.0f, 1.0f);
  }
  return true;
}
}  // namespace

void SoundManager_Script::on_create() {
  if (!_instance) {
    _instance = this;
  } else if (_instance.get() != this) {
    object().destroy();
  }
  if (object().parent()) {
    nl::log::warnf("sound manager {} is not a top-level object; it will not survive a scene load", object().path());
  }
  object().keep_across_loads = true;
}

// Channels ---------------------------------------------------------------------

nl::AudioSource* SoundManager_Script::channel(std::size_t child, const char* use) const {
  nl::SceneObject* o = object().child(child);
  // A missing child and a child without an AudioSource both end as null with the same warning, so
  // callers have to test the result.
  nl::AudioSource* s = o ? o->get_component<nl::AudioSource>() : nullptr;
  if (!s) nl::log::warnf("sound manager {}: no {} channel (an AudioSource on child {})", object().path(), use, child);
  return s;
}

// The numbers are positions among the children, so reordering the children in the scene sends
// sounds to the wrong source.
nl::AudioSource* SoundManager_Script::music_channel() const { return channel(0, "music"); }
nl::AudioSource* SoundManager_Script::effect_channel() const { return channel(2, "effect"); }
nl::AudioSource* SoundManager_Script::outcome_channel() const { return channel(3, "outcome"); }
nl::AudioSource* SoundManager_Script::ambient_channel() const { return channel(4, "ambient"); }

void SoundManager_Script::play_on(nl::AudioSource* ch, const nl::Ref<nl::AudioClip>& clip) {
  // Accepting null here lets the effect methods pass the channel lookup straight in without a test
  // of their own.
  if (!ch) return;
  ch->clip = clip;
  ch->play();
}

nl::Ref<nl::AudioClip> SoundManager_Script::clip_named(const std::string& field) const {
  // The table holds pointers to the fields, so building it copies no clip references. The match is
  // exact and case-sensitive: "slidingsound" is found, "slidingSound" is not. A new clip field
  // needs a row here as well as in the registration table.
  const std::pair<const char*, const nl::Ref<nl::AudioClip>*> clips[] = {
      {"mmSound", &mmSound},         {"gpSound_2", &gpSound_2},       {"buttonClick", &buttonClick},
      {"levelFail", &levelFail},     {"levelComplete", &levelComplete}, {"dingSound", &dingSound},
      {"engineSound", &engineSound}, {"slidingsound", &slidingsound}, {"countdown", &countdown},
      {"deathsound", &deathsound},   {"rainSound", &rainSound},       {"cashCollectSound", &cashCollectSound},
      {"characterSound", &characterSound}, {"startEngine", &startEngine}, {"startRace", &startRace}};
  for (auto& [name, clip] : clips)
    if (field == name) return *clip;
  // Reached for an unknown name. A listed field that holds no clip also gives an empty result, but
  // without this warning.
  nl::log::warnf("sound manager: no clip field \"{}\"", field);
  return {};
}

// Music --------------------------------------------------------------------------

void SoundManager_Script::playMusic_Sound(nl::Ref<nl::AudioClip> temp) {
  nl::AudioSource* music = music_channel();
  // Tested here as well as in play_on, because the volume is set through the same pointer
  // afterwards.
  if (!music) return;
  play_on(music, temp);
  // This replaces a level set earlier by set_AudioListinerMusic or changeMusic_Vol, so a caller
  // that wants another level has to set it after starting the music.
  music->volume = kMusicStartVolume;
}

void SoundManager_Script::playMusic_Sound(const std::string& clip_field) {
  // With no clip found the channel is not touched, and music already playing goes on.
  if (auto clip = clip_named(clip_field)) playMusic_Sound(clip);
}

void SoundManager_Script::gp_Sound_Stop() {
  if (auto* m = music_channel()) m->stop();
}

void SoundManager_Script::gp_Sound_Resume() {
  // gp_Sound_Stop leaves the clip on the channel, so this plays the one last assigned there.
  if (auto* m = music_channel()) m->play();
}

// Volumes ---------------------------------------------------------------------------

void SoundManager_Script::set_AudioListinerVolume(float temp) {
  if (!usable_volume(temp, "master volume")) return;
  nl::AudioListener::set_volume(temp);
  // Moves the slider without its change notification; a slider wired to changeVolume would
  // otherwise write the value back to the preferences.
  if (volumeSilder) volumeSilder->set_value_without_notify(temp);
}

void SoundManager_Script::set_AudioListinerMusic(float temp) {
  if (!usable_volume(temp, "music volume")) return;
  // A missing channel skips just this step; the slider below still shows the new value.
  if (auto* m = music_channel()) m->volume = temp;
  if (musicSilder) musicSilder->set_value_without_notify(temp);
}

void SoundManager_Script::changeVolume() {
  // The slider is the source of the value here, so without it the method leaves before touching
  // the listener or the stored volume.
  if (!volumeSilder) {
    nl::log::warn("sound manager: changeVolume without a master volume slider");
    return;
  }
  float v = volumeSilder->value;
  nl::AudioListener::set_volume(v);
  engine().prefs().set_float("savedVolume", v);
}

void SoundManager_Script::changeMusic_Vol() {
  if (!musicSilder) {
    nl::log::warn("sound manager: changeMusic_Vol without a music slider");
    return;
  }
  float v = musicSilder->value;
  // The choice is stored below even if the music channel is missing.
  if (auto* m = music_channel()) m->volume = v;
  engine().prefs().set_float("savedMusicVolume", v);
}

// Effects ----------------------------------------------------------------------------

void SoundManager_Script::buttonClickSound() { play_on(effect_channel(), buttonClick); }
void SoundManager_Script::slidingClickSound() { play_on(effect_channel(), slidingsound); }
void SoundManager_Script::CountDownEffect() { play_on(effect_channel(), countdown); }
void SoundManager_Script::cashAddupSound() { play_on(effect_channel(), cashCollectSound); }
void SoundManager_Script::CharacterSelectSound() { play_on(effect_channel(), characterSound); }

// The effect channel is shared, so this ends whatever effect is playing on it, not just the
// character sound, and leaves characterSound as its clip.
void SoundManager_Script::CharacterSelectSoundStop() {
  nl::AudioSource* fx = effect_channel();
  if (!fx) return;
  fx->clip = characterSound;
  fx->stop();
}

void SoundManager_Script::RaceStartSoundEffect() {
  play_on(effect_channel(), startRace);
  nl::log::info("race start");
}

void SoundManager_Script::dingSoundEffect() { play_on(effect_channel(), dingSound); }
void SoundManager_Script::EngineSoundEffect() { play_on(effect_channel(), engineSound); }
void SoundManager_Script::DeathSoundEffect() { play_on(effect_channel(), deathsound); }
void SoundManager_Script::StartEngineSound() { play_on(effect_channel(), startEngine); }

// Outcome and ambient -------------------------------------------------------------------

void SoundManager_Script::levelFail_Or_CompleteSound(nl::Ref<nl::AudioClip> temp) { play_on(outcome_channel(), temp); }

void SoundManager_Script::levelFail_Or_CompleteSound(const std::string& clip_field) {
  // As with music, a name that yields no clip leaves the outcome channel as it was.
  if (auto clip = clip_named(clip_field)) levelFail_Or_CompleteSound(clip);
}

void SoundManager_Script::Stop_levelFail_Or_CompleteSound() {
  // Outcome jingles have their own source, so stopping one leaves music and effects playing.
  if (auto* o = outcome_channel()) o->stop();
}

void SoundManager_Script::playRainMusic_Sound() {
  nl::AudioSource* amb = ambient_channel();
  if (!amb) return;
  amb->clip = rainSound;
  amb->volume = 1;
}

// Table ------------------------------------------------------------------------------------

using SM = SoundManager_Script;

// The strings are the names that data and callers use, so a member can be renamed in C++ as long
// as its string stays the same. The two operations with overloads need the static_cast: the bare
// member address would be ambiguous, and the cast picks the form that takes a field name.
NL_REGISTER_TYPE(SoundManager_Script) {
  t.field("volumeSilder", &SM::volumeSilder)
      .field("musicSilder", &SM::musicSilder)
      .field("mmSound", &SM::mmSound)
      .field("gpSound_2", &SM::gpSound_2)
      .field("buttonClick", &SM::buttonClick)
      .field("levelFail", &SM::levelFail)
      .field("levelComplete", &SM::levelComplete)
      .field("dingSound", &SM::dingSound)
      .field("engineSound", &SM::engineSound)
      .field("slidingsound", &SM::slidingsound)
      .field("countdown", &SM::countdown)
      .field("deathsound", &SM::deathsound)
      .field("rainSound", &SM::rainSound)
      .field("cashCollectSound", &SM::cashCollectSound)
      .field("characterSound", &SM::characterSound)
      .field("startEngine", &SM::startEngine)
      .field("startRace", &SM::startRace)
      .op("playMusic_Sound", static_cast<void (SM::*)(const std::string&)>(&SM::playMusic_Sound))
      .op("gp_Sound_Stop", &SM::gp_Sound_Stop)
      .op("gp_Sound_Resume", &SM::gp_Sound_Resume)
      .op("set_AudioListinerVolume", &SM::set_AudioListinerVolume)
      .op("set_AudioListinerMusic", &SM::set_AudioListinerMusic)
      .op("changeVolume", &SM::changeVolume)
      .op("changeMusic_Vol", &SM::changeMusic_Vol)
      .op("buttonClickSound", &SM::buttonClickSound)
      .op("slidingClickSound", &SM::slidingClickSound)
      .op("CountDownEffect", &SM::CountDownEffect)
      .op("cashAddupSound", &SM::cashAddupSound)
      .op("CharacterSelectSound", &SM::CharacterSelectSound)
      .op("CharacterSelectSoundStop", &SM::CharacterSelectSoundStop)
      .op("RaceStartSoundEffect", &SM::RaceStartSoundEffect)
      .op("dingSoundEffect", &SM::dingSoundEffect)
      .op("EngineSoundEffect", &SM::EngineSoundEffect)
      .op("DeathSoundEffect", &SM::DeathSoundEffect)
      .op("StartEngineSound", &SM::StartEngineSound)
      .op("levelFail_Or_CompleteSound", static_cast<void (SM::*)(const std::string&)>(&SM::levelFail_Or_CompleteSound))
      .op("Stop_levelFail_Or_CompleteSound", &SM::Stop_levelFail_Or_CompleteSound)
      .op("playRainMusic_Sound", &SM::playRainMusic_Sound);
}
