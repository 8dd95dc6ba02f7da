#pragma once
// Clips, sources and the global listener volume. A backend plays them: OpenAL
// Soft through SDL in a window, a silent one headless that tracks what each
// source plays (audio_backend.hpp). The listener hears from the scene's camera.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {

class RigidBody;

/// A sound as an asset in the scene: an object carrying it is referred to by path.
class AudioClip : public Component {
 public:
  /// File under the content root's audio/ folder.
  std::string file;
  /// Length in seconds (0 until the backend has read the file).
  float length = 0;

  /// Where the file lives; empty (and logged) when `file` is absolute or
  /// climbs out of the audio folder, so scene data cannot point elsewhere.
  std::filesystem::path resolved_path() const;
};

class AudioSource : public Component {
 public:
  Ref<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool play_on_start = false;
  /// Playback rate: 1 as recorded, 2 an octave up (an engine's speed).
  float pitch = 1;
  /// Heard from where its object is: panned, quieter beyond min_distance (as
  /// far as max_distance), higher as it comes and lower as it goes. Otherwise
  /// heard flat, wherever the listener is (music, clicks, jingles).
  bool spatial = false;
  float min_distance = 1;
  float max_distance = 500;
  /// Whether the source is sounding. play() and stop() set it; a one-shot
  /// clears it when its clip ends. Setting it directly (scene data, the
  /// console) starts or stops the source at its next frame.
  bool playing = false;

  /// Starts the clip from the beginning (an empty clip plays nothing).
  void play();
  void stop();
  bool is_playing() const;
  /// Seconds into the clip.
  float play_position() const;

  void on_start() override;
  void on_disable() override;
  void on_destroy() override;
  void on_frame() override;

 private:
  void stop_voice();
  void apply_place();
  /// The nearest body that carries the source (on its object or above), or nullptr.
  const RigidBody* carrier();
  Ref<RigidBody> carrier_;  // looked up again only once the scene's structure changes
  std::uint64_t carrier_stamp_ = 0;
  std::uint64_t voice_ = 0;   // the backend's voice, 0 when none
  Ref<AudioClip> voice_clip_;  // what the voice plays, to notice a new clip
  float applied_volume_ = -1;
  float applied_pitch_ = 1;
  bool placed_ = false;  // the voice was put in the world
};

/// The global listener volume (0..1) that applies to every source.
struct AudioListener {
  static float volume();
  static void set_volume(float v);  // clamped to [0, 1]; NaN ignored
  /// Puts the listener where the scene's camera is (the first enabled one
  /// active in the hierarchy, the one drawn from), moving as it moves. Once a
  /// frame, from the first spatial source that asks.
  static void follow_camera(Engine& engine);
  /// While the window is out of focus every source is silent, whatever the
  /// volume; volume() still says what the game set.
  static void set_window_muted(bool muted);
  static bool window_muted();
};

}  // namespace nl
