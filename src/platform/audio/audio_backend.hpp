#pragma once
// What plays the sources' voices. The silent backend is the default (headless
// runs, tests); a windowed run opens the sound device with open_device().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace nl::audio {

/// Where a voice sounds from in the world, for panning, falloff and Doppler.
struct Placement {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};  // m/s of real time
  /// Full volume up to min_distance; quieter beyond it, down to max_distance.
  float min_distance = 1, max_distance = 500;
};

/// Where the player hears from (the camera).
struct ListenerPose {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  glm::vec3 velocity{0.0f};
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;

  /// Reads the sound at `path` (once per path): its length in seconds, or
  /// nothing when it cannot be read (logged once per path).
  virtual std::optional<float> load(const std::filesystem::path& path) = 0;
  /// Starts a loaded sound from its beginning at `volume` (0..1, before the
  /// listener volume); returns a voice id, 0 when it cannot play.
  virtual std::uint64_t start(const std::filesystem::path& path, bool loop, float volume) = 0;
  virtual void stop(std::uint64_t voice) = 0;
  virtual void set_volume(std::uint64_t voice, float volume) = 0;
  /// Playback rate: 1 as recorded, 2 an octave up and twice as fast.
  virtual void set_pitch(std::uint64_t voice, float pitch) = 0;
  /// Puts a voice in the world; nothing: heard flat, wherever the listener is
  /// (music, clicks). Voices start flat.
  virtual void place(std::uint64_t voice, const std::optional<Placement>& where) = 0;
  virtual void set_listener(const ListenerPose& pose) = 0;
  /// False once the voice has ended or was stopped.
  virtual bool playing(std::uint64_t voice) = 0;
  /// Seconds into the voice's sound.
  virtual float position(std::uint64_t voice) = 0;
  virtual void set_listener_volume(float v) = 0;
  virtual void stop_all() = 0;
};

/// The backend in use (the silent one unless open_device() succeeded).
AudioBackend& backend();

/// Opens the sound device (OpenAL Soft's mixer, played through SDL's audio)
/// and plays through it from now on. Without a sound card it falls back to
/// SDL's dummy driver; when even that fails the silent backend stays (logged,
/// not an error). Call before any sound plays.
bool open_device();
/// Closes the device and returns to the silent backend (before SDL_Quit).
void close_device();

/// What the silent backend is playing, for tests and the console.
struct VoiceInfo {
  std::uint64_t id;
  std::filesystem::path path;
  bool loop;
  float volume;
  float pitch = 1;
  std::optional<Placement> placement;
};
/// The silent backend's live voices (empty when another backend plays).
std::vector<VoiceInfo> silent_voices();
/// How many voices the silent backend has started this run.
std::uint64_t silent_starts();

std::unique_ptr<AudioBackend> make_silent_backend();
std::unique_ptr<AudioBackend> make_device_backend();  // nullptr when no device opens

/// The device's mixer without a device: the caller pulls the mixed sound,
/// 16-bit stereo at `rate` samples a second (tests, benchmarks).
class OfflineMix : public AudioBackend {
 public:
  virtual void render(std::int16_t* stereo, int frames) = 0;
};
std::unique_ptr<OfflineMix> make_offline_mix(int rate = 44100);  // nullptr when OpenAL fails

/// The length in seconds of a RIFF/WAVE file, or nothing when it is not one.
std::optional<float> wav_length(const std::filesystem::path& path);

}  // namespace nl::audio
