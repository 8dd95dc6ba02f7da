// The windowed backend: SDL_mixer channels. Voices are numbered by us, not by
// channel, because a channel whose sound ended is handed to the next voice and
// the old voice must not stop (or read as) the new one.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/audio/audio_backend.hpp"
#include "platform/engine/log.hpp"

namespace nl::audio {
namespace {

// Plays each voice on a mixer channel and tracks ownership both ways: voices_ gives a voice its
// channel, owner_ gives a channel its latest voice. start() plays only paths that load() has put
// in chunks_, and the chunks live until the destructor.
class MixerBackend final : public AudioBackend {
 public:
  MixerBackend() {
    channels_ = Mix_AllocateChannels(16);
    owner_.assign(static_cast<std::size_t>(channels_), 0);
  }
  ~MixerBackend() override {
    // Channels are halted before their chunks are freed, since a playing channel reads from its
    // chunk, and the chunks go before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string_view name() const override { return "sdl_mixer"; }

  std::optional<float> load(const std::filesystem::path& path) override {
    auto key = path.string();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.length;
    Mix_Chunk* c = Mix_LoadWAV(key.c_str());
    if (!c) {
      if (reported_.insert(key).second) log::errorf("cannot read sound file {}: {}", key, Mix_GetError());
      return std::nullopt;
    }
    // Mix_LoadWAV converts to the output format, so the length follows from that format: at 44100
    // Hz, stereo, 16-bit, a second is 176400 bytes, and 88200 bytes last 0.5 s.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    double bytes_per_second = double(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    float len = bytes_per_second > 0 ? static_cast<float>(c->alen / bytes_per_second) : 0.0f;
    chunks_[key] = {c, len};
    return len;
  }

  std::uint64_t start(const std::filesystem::path& path, bool loop, float volume) override {
    auto it = chunks_.find(path.string());
    if (it == chunks_.end()) return 0;
    int ch = Mix_PlayChannel(-1, it->second.chunk, loop ? -1 : 0);
    if (ch < 0) {  // every channel busy: make room
      // Doubles the pool, 16 to 32 at first; the new channels start with owner 0, which no voice
      // has because ids begin at 1.
      channels_ = Mix_AllocateChannels(channels_ * 2);
      owner_.resize(static_cast<std::size_t>(channels_), 0);
      ch = Mix_PlayChannel(-1, it->second.chunk, loop ? -1 : 0);
      if (ch < 0) {
        log::warnf("sound {} not played: {}", path.string(), Mix_GetError());
        return 0;
      }
    }
    std::uint64_t id = ++next_;
    owner_[static_cast<std::size_t>(ch)] = id;
    voices_[id] = {ch, SDL_GetTicks64()};
    // The channel may still have the volume of its previous voice.
    Mix_Volume(ch, to_mix(volume));
    return id;
  }

  void stop(std::uint64_t voice) override {
    if (int ch = channel_of(voice); ch >= 0) Mix_HaltChannel(ch);
    voices_.erase(voice);
  }

  void set_volume(std::uint64_t voice, float volume) override {
    if (int ch = channel_of(voice); ch >= 0) Mix_Volume(ch, to_mix(volume));
  }

  bool playing(std::uint64_t voice) override {
    int ch = channel_of(voice);
    if (ch >= 0 && Mix_Playing(ch)) return true;
    // Forgetting an ended voice here keeps finished one-shots from piling up in voices_.
    voices_.erase(voice);
    return false;
  }

  float position(std::uint64_t voice) override {
    auto it = voices_.find(voice);
    // This is wall-clock time since start(), not a position read from the mixer.
    return it == voices_.end() ? 0.0f : static_cast<float>(SDL_GetTicks64() - it->second.started) / 1000.0f;
  }

  void set_listener_volume(float v) override { Mix_MasterVolume(to_mix(v)); }

  void stop_all() override {
    Mix_HaltChannel(-1);
    voices_.clear();
    std::fill(owner_.begin(), owner_.end(), 0);
  }

 private:
  // Rounds to the nearest step from 0 to 128: 0.7 gives 89.6, plus 0.5 is 90.1, so 90.
  static int to_mix(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

  // If voice 3 ended on channel 0 and voice 7 took it, owner_[0] is 7, so a late call for voice 3
  // gets -1 and leaves voice 7 alone.
  int channel_of(std::uint64_t voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return -1;
    int ch = it->second.channel;
    return owner_[static_cast<std::size_t>(ch)] == voice ? ch : -1;
  }

  struct Chunk {
    Mix_Chunk* chunk;
    float length;
  };
  struct Voice {
    int channel;
    Uint64 started;
  };
  int channels_ = 0;
  std::vector<std::uint64_t> owner_;  // voice id by channel
  std::map<std::string, Chunk> chunks_;
  std::set<std::string> reported_;
  std::map<std::uint64_t, Voice> voices_;
  std::uint64_t next_ = 0;
};

bool open_mixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  log::warnf("no sound device ({}); using the dummy audio driver", SDL_GetError());
  // The subsystem is shut down before the second try because SDL picks its audio driver at
  // initialisation, which is when the hint counts.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  log::warnf("sound is off: {}", SDL_GetError());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

std::unique_ptr<AudioBackend> make_mixer_backend() {
  if (!open_mixer()) return nullptr;
  return std::make_unique<MixerBackend>();
}

}  // namespace nl::audio
