#pragma once
// The persistent sound manager: music, effects, outcome jingles, ambient,
// and the master and music volumes. One per run, reached through _instance.
//
// The channels are the audio sources of its children 0 (music), 2 (effects:
// one at a time, each new effect cuts the last), 3 (outcome jingles) and
// 4 (ambient); child 1 is not used. An operation whose channel is missing
// does nothing and says so in the log.
#include <string>

#include "platform/audio/audio.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/ui/ui.hpp"

class SoundManager_Script : public nl::Behaviour {
 public:
  static nl::Ref<SoundManager_Script> _instance;
  /// The volume playMusic_Sound always leaves the music channel at.
  static constexpr float kMusicStartVolume = 0.08f;

  nl::Ref<nl::Slider> volumeSilder;
  nl::Ref<nl::Slider> musicSilder;

  nl::Ref<nl::AudioClip> mmSound, gpSound_2, buttonClick, levelFail, levelComplete, dingSound, engineSound,
      slidingsound, countdown, deathsound, rainSound, cashCollectSound, characterSound, startEngine, startRace;

  /// The first sound manager registers itself; a later one destroys its
  /// object at the end of the frame. Both are kept across scene loads.
  void on_create() override;

  void playMusic_Sound(nl::Ref<nl::AudioClip> temp);
  void gp_Sound_Stop();
  void gp_Sound_Resume();
  void set_AudioListinerVolume(float temp);
  void set_AudioListinerMusic(float temp);
  void changeVolume();
  void changeMusic_Vol();
  void buttonClickSound();
  void slidingClickSound();
  void CountDownEffect();
  void cashAddupSound();
  void CharacterSelectSound();
  void CharacterSelectSoundStop();
  void RaceStartSoundEffect();
  void dingSoundEffect();
  void EngineSoundEffect();
  void DeathSoundEffect();
  void StartEngineSound();
  void levelFail_Or_CompleteSound(nl::Ref<nl::AudioClip> temp);
  void Stop_levelFail_Or_CompleteSound();
  void playRainMusic_Sound();

  /// The console's and buttons' forms of the two clip operations: the clip
  /// is named by its field ("mmSound", "levelComplete", ...); an unknown
  /// name plays nothing and is logged.
  void playMusic_Sound(const std::string& clip_field);
  void levelFail_Or_CompleteSound(const std::string& clip_field);

  /// The channels: the audio sources of children 0, 2, 3 and 4.
  nl::AudioSource* music_channel() const;
  nl::AudioSource* effect_channel() const;
  nl::AudioSource* outcome_channel() const;
  nl::AudioSource* ambient_channel() const;

 private:
  nl::AudioSource* channel(std::size_t child, const char* use) const;
  void play_on(nl::AudioSource* channel, const nl::Ref<nl::AudioClip>& clip);
  nl::Ref<nl::AudioClip> clip_named(const std::string& field) const;
};
