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

namespace nl::audio {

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
  /// False once the voice has ended or was stopped.
  virtual bool playing(std::uint64_t voice) = 0;
  /// Seconds into the voice's sound.
  virtual float position(std::uint64_t voice) = 0;
  virtual void set_listener_volume(float v) = 0;
  virtual void stop_all() = 0;
};

/// The backend in use (the silent one unless open_device() succeeded).
AudioBackend& backend();

/// Opens the sound device through SDL_mixer and plays through it from now on.
/// Without a sound card it falls back to SDL's dummy driver; when even that
/// fails the silent backend stays (logged, not an error). Call before any sound plays.
bool open_device();
/// Closes the device and returns to the silent backend (before SDL_Quit).
void close_device();

/// What the silent backend is playing, for tests and the console.
struct VoiceInfo {
  std::uint64_t id;
  std::filesystem::path path;
  bool loop;
  float volume;
};
/// The silent backend's live voices (empty when another backend plays).
std::vector<VoiceInfo> silent_voices();
/// How many voices the silent backend has started this run.
std::uint64_t silent_starts();

std::unique_ptr<AudioBackend> make_silent_backend();
std::unique_ptr<AudioBackend> make_mixer_backend();  // nullptr when no device opens

/// The length in seconds of a RIFF/WAVE file, or nothing when it is not one.
std::optional<float> wav_length(const std::filesystem::path& path);

}  // namespace nl::audio
