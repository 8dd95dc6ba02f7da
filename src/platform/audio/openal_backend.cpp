// The windowed backend: OpenAL Soft mixes, SDL plays.
//
// Why OpenAL Soft and not SDL_mixer: a car is heard by its engine, whose pitch
// follows the engine's speed, and by where it is: panned, quieter far away,
// higher as it comes and lower as it goes (Doppler). SDL_mixer has no per-voice
// pitch and no 3D; OpenAL Soft has all of it in one optimised mixer, with
// distance models and Doppler built in. It renders into a loopback device that
// SDL's audio callback pulls from, so SDL stays the one layer that talks to
// the sound card: its dummy driver when there is none, its disk driver for
// recordings. Every sound of the game plays here; headless runs keep the
// silent backend.
//
// Our world is left-handed (+x right when looking along +z); OpenAL's is
// right-handed, so positions, velocities and directions cross with z mirrored.
#define AL_ALEXT_PROTOTYPES  // the loopback device is an extension, linked directly
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "platform/audio/audio_backend.hpp"
#include "platform/engine/log.hpp"

namespace nl::audio {
namespace {

constexpr float kSpeedOfSound = 343.3f;

void al_vec(ALuint source, ALenum what, glm::vec3 v) { alSource3f(source, what, v.x, v.y, -v.z); }

class OpenAlMix : public OfflineMix {
 public:
  /// Opens the loopback device at `rate`; check ok() after.
  explicit OpenAlMix(int rate) {
    // Only ever a loopback device: OpenAL's own outputs (PulseAudio, ALSA…)
    // are not even probed, which spares their threads and the start-up time.
    setenv("ALSOFT_DRIVERS", "null", 1);
    device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device_) return;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                            ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    context_ = alcCreateContext(device_, attrs);
    if (!context_ || !alcMakeContextCurrent(context_)) return;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    alSpeedOfSound(kSpeedOfSound);
    ok_ = true;
  }
  ~OpenAlMix() override {
    if (context_) {
      stop_all();
      for (ALuint s : free_) alDeleteSources(1, &s);
      for (auto& [path, clip] : clips_) alDeleteBuffers(1, &clip.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }
  bool ok() const { return ok_; }

  std::string_view name() const override { return "openal"; }

  void render(std::int16_t* stereo, int frames) override { alcRenderSamplesSOFT(device_, stereo, frames); }

  std::optional<float> load(const std::filesystem::path& path) override {
    const std::string key = path.string();
    if (auto it = clips_.find(key); it != clips_.end()) return it->second.length;
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(key.c_str(), &wav, &data, &bytes)) {
      if (reported_.insert(key).second) log::errorf("cannot read sound file {}: {}", key, SDL_GetError());
      return std::nullopt;
    }
    // OpenAL takes 16-bit mono or stereo; other layouts become stereo.
    const Uint8 channels = wav.channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    std::vector<Uint8> pcm;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, channels, wav.freq) < 0) {
      SDL_FreeWAV(data);
      if (reported_.insert(key).second) log::errorf("cannot play sound file {}: {}", key, SDL_GetError());
      return std::nullopt;
    }
    pcm.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::copy(data, data + bytes, pcm.begin());
    SDL_FreeWAV(data);
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed) SDL_ConvertAudio(&cvt);
    const int out_bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
    Clip clip;
    alGenBuffers(1, &clip.buffer);
    alBufferData(clip.buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(), out_bytes, wav.freq);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &clip.buffer);
      if (reported_.insert(key).second) log::errorf("cannot play sound file {}: the mixer refused it", key);
      return std::nullopt;
    }
    clip.length = static_cast<float>(out_bytes / (2.0 * channels) / wav.freq);
    clips_[key] = clip;
    return clip.length;
  }

  std::uint64_t start(const std::filesystem::path& path, bool loop, float volume) override {
    auto it = clips_.find(path.string());
    if (it == clips_.end()) return 0;
    ALuint s = take_source();
    if (!s) {
      log::warnf("sound {} not played: no voice left", path.string());
      return 0;
    }
    alSourcei(s, AL_BUFFER, static_cast<ALint>(it->second.buffer));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, 1.0f);
    flat(s);
    alSourcePlay(s);
    const std::uint64_t id = ++next_;
    voices_[id] = s;
    return id;
  }

  void stop(std::uint64_t voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    give_back(it->second);
    voices_.erase(it);
  }

  void set_volume(std::uint64_t voice, float volume) override {
    if (ALuint s = source_of(voice)) alSourcef(s, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  }

  void set_pitch(std::uint64_t voice, float pitch) override {
    if (ALuint s = source_of(voice)) alSourcef(s, AL_PITCH, std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 8.0f) : 1.0f);
  }

  void place(std::uint64_t voice, const std::optional<Placement>& where) override {
    ALuint s = source_of(voice);
    if (!s) return;
    if (!where) {
      flat(s);
      return;
    }
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    al_vec(s, AL_POSITION, where->position);
    al_vec(s, AL_VELOCITY, where->velocity);
    const float near = std::max(where->min_distance, 0.01f);
    alSourcef(s, AL_REFERENCE_DISTANCE, near);
    alSourcef(s, AL_MAX_DISTANCE, std::max(where->max_distance, near));
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
  }

  void set_listener(const ListenerPose& p) override {
    alListener3f(AL_POSITION, p.position.x, p.position.y, -p.position.z);
    alListener3f(AL_VELOCITY, p.velocity.x, p.velocity.y, -p.velocity.z);
    const ALfloat orientation[6] = {p.forward.x, p.forward.y, -p.forward.z, p.up.x, p.up.y, -p.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  bool playing(std::uint64_t voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
    give_back(it->second);
    voices_.erase(it);
    return false;
  }

  float position(std::uint64_t voice) override {
    ALfloat at = 0;
    if (ALuint s = source_of(voice)) alGetSourcef(s, AL_SEC_OFFSET, &at);
    return at;
  }

  void set_listener_volume(float v) override { alListenerf(AL_GAIN, std::clamp(v, 0.0f, 1.0f)); }

  void stop_all() override {
    for (auto& [id, s] : voices_) give_back(s);
    voices_.clear();
  }

 private:
  struct Clip {
    ALuint buffer = 0;
    float length = 0;
  };

  /// Heard at the listener whatever it does: no pan, no falloff, no Doppler.
  static void flat(ALuint s) {
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSource3f(s, AL_VELOCITY, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  }

  ALuint take_source() {
    if (!free_.empty()) {
      ALuint s = free_.back();
      free_.pop_back();
      return s;
    }
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    return alGetError() == AL_NO_ERROR ? s : 0;
  }
  void give_back(ALuint s) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    free_.push_back(s);
  }
  ALuint source_of(std::uint64_t voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second;
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool ok_ = false;
  std::map<std::string, Clip> clips_;
  std::set<std::string> reported_;
  std::map<std::uint64_t, ALuint> voices_;
  std::vector<ALuint> free_;
  std::uint64_t next_ = 0;
};

/// The mixer played through an SDL audio device: SDL's callback pulls the mix.
class DeviceBackend final : public AudioBackend {
 public:
  DeviceBackend(SDL_AudioDeviceID device, std::unique_ptr<OpenAlMix> mix) : device_(device), mix_(std::move(mix)) {
    SDL_PauseAudioDevice(device_, 0);
  }
  ~DeviceBackend() override {
    SDL_CloseAudioDevice(device_);  // no callback runs after this
    mix_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  static void pull(void* self, Uint8* stream, int len) {
    auto* mix = static_cast<OpenAlMix*>(self);
    mix->render(reinterpret_cast<std::int16_t*>(stream), len / 4);
  }

  std::string_view name() const override { return "openal"; }
  std::optional<float> load(const std::filesystem::path& p) override { return mix_->load(p); }
  std::uint64_t start(const std::filesystem::path& p, bool loop, float v) override { return mix_->start(p, loop, v); }
  void stop(std::uint64_t voice) override { mix_->stop(voice); }
  void set_volume(std::uint64_t voice, float v) override { mix_->set_volume(voice, v); }
  void set_pitch(std::uint64_t voice, float p) override { mix_->set_pitch(voice, p); }
  void place(std::uint64_t voice, const std::optional<Placement>& w) override { mix_->place(voice, w); }
  void set_listener(const ListenerPose& p) override { mix_->set_listener(p); }
  bool playing(std::uint64_t voice) override { return mix_->playing(voice); }
  float position(std::uint64_t voice) override { return mix_->position(voice); }
  void set_listener_volume(float v) override { mix_->set_listener_volume(v); }
  void stop_all() override { mix_->stop_all(); }

 private:
  SDL_AudioDeviceID device_;
  std::unique_ptr<OpenAlMix> mix_;
};

/// 16-bit stereo at 44.1 kHz exactly: the mixer renders that format, and a
/// recording through SDL's disk driver is raw samples in it.
SDL_AudioDeviceID open_sdl(OpenAlMix* mix) {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &DeviceBackend::pull;
  want.userdata = mix;
  SDL_AudioSpec got{};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!id) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return id;
}

}  // namespace

std::unique_ptr<OfflineMix> make_offline_mix(int rate) {
  auto mix = std::make_unique<OpenAlMix>(rate);
  if (!mix->ok()) {
    log::warnf("no sound mixer: OpenAL cannot open its loopback device");
    return nullptr;
  }
  return mix;
}

std::unique_ptr<AudioBackend> make_device_backend() {
  auto mix = std::make_unique<OpenAlMix>(44100);
  if (!mix->ok()) {
    log::warnf("sound is off: OpenAL cannot open its loopback device");
    return nullptr;
  }
  SDL_AudioDeviceID id = open_sdl(mix.get());
  if (!id) {
    log::warnf("no sound device ({}); using the dummy audio driver", SDL_GetError());
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    id = open_sdl(mix.get());
  }
  if (!id) {
    log::warnf("sound is off: {}", SDL_GetError());
    return nullptr;
  }
  return std::make_unique<DeviceBackend>(id, std::move(mix));
}

}  // namespace nl::audio
