// The headless backend: no device, but every voice is tracked with its clip,
// volume, pitch, place and start time, so a one-shot ends when its clip would have and the
// tests can see what is playing. Time is the engine's unscaled clock, which
// headless runs advance by a fixed step: runs repeat exactly.
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "platform/audio/audio_backend.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace nl::audio {
namespace {

// With no current engine the clock reads 0, so a one-shot of positive length started then counts
// as playing until an engine supplies the time.
double now() {
  Engine* e = Engine::current_or_null();
  return e ? e->time().real_time() : 0.0;
}

class SilentBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "silent"; }

  // Lengths are kept by path string, so a sound file is measured once. A failure is not kept: the
  // next load tries the file again, but its error is logged only the first time.
  std::optional<float> load(const std::filesystem::path& path) override {
    auto key = path.string();
    if (auto it = lengths_.find(key); it != lengths_.end()) return it->second;
    std::optional<float> len = wav_length(path);
    if (!len) {
      if (reported_.insert(key).second) log::errorf("cannot read sound file {}", key);
      return std::nullopt;
    }
    lengths_[key] = *len;
    return len;
  }

  // The path must have gone through load() first, spelled the same way, or the result is 0. Ids
  // are incremented before use and so begin at 1, which leaves 0 free to mean that no voice
  // started.
  std::uint64_t start(const std::filesystem::path& path, bool loop, float volume) override {
    auto it = lengths_.find(path.string());
    if (it == lengths_.end()) return 0;
    std::uint64_t id = ++next_;
    ++starts_;
    voices_[id] = {path, loop, volume, it->second, now(), 1.0f, std::nullopt};
    return id;
  }

  void stop(std::uint64_t voice) override { voices_.erase(voice); }

  void set_volume(std::uint64_t voice, float volume) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
  }

  void set_pitch(std::uint64_t voice, float pitch) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = pitch;
  }

  void place(std::uint64_t voice, const std::optional<Placement>& where) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.placement = where;
  }

  void set_listener(const ListenerPose&) override {}

  // Asking is what removes an ended one-shot. A 1.5 s clip started at 10.0 still plays at 11.4; at
  // 11.5 it is erased, and its id is unknown from then on. A loop ends only through stop() or
  // stop_all().
  bool playing(std::uint64_t voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (v.loop || now() - v.started < v.length) return true;
    voices_.erase(it);
    return false;
  }

  float position(std::uint64_t voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return 0;
    const Voice& v = it->second;
    double t = now() - v.started;
    // A zero length would make fmod return NaN. Otherwise, 5 s into a 2 s clip, a loop is at 1 s
    // and a one-shot stays at 2 s.
    if (v.length <= 0) return 0;
    return static_cast<float>(v.loop ? std::fmod(t, static_cast<double>(v.length)) : std::min(t, double(v.length)));
  }

  void set_listener_volume(float) override {}

  void stop_all() override {
    voices_.clear();
    // The count starts over but next_ does not, so an id from before can't name a later voice.
    starts_ = 0;
  }

  std::vector<VoiceInfo> voices() {
    std::vector<VoiceInfo> out;
    for (auto it = voices_.begin(); it != voices_.end();) {
      auto id = it->first;
      // Step on before calling playing(), which may erase this voice; erasing from a std::map
      // leaves iterators to other elements valid.
      ++it;
      if (playing(id)) {
        const Voice& v = voices_.at(id);
        out.push_back({id, v.path, v.loop, v.volume, v.pitch, v.placement});
      }
    }
    return out;
  }
  std::uint64_t starts() const { return starts_; }

 private:
  struct Voice {
    std::filesystem::path path;
    bool loop;
    float volume;
    float length;
    double started;
    float pitch;
    std::optional<Placement> placement;
  };
  std::map<std::string, float> lengths_;
  std::set<std::string> reported_;
  std::map<std::uint64_t, Voice> voices_;
  std::uint64_t next_ = 0, starts_ = 0;
};

// The top byte is widened to unsigned before the shift so that it can't land in an int's sign bit.
// Bytes 10 B1 02 00 give 0x0002B110, or 176400.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Works from the chunk headers alone, without reading samples: a data chunk of 352800 bytes at
// 176400 bytes per second lasts 2 s. The fmt chunk must come before data, since it supplies the
// rate.
std::optional<float> wav_length(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return std::nullopt;
  if (std::string_view(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return std::nullopt;
  std::uint32_t byte_rate = 0;
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
    std::string_view id(reinterpret_cast<char*>(chunk), 4);
    std::uint32_t size = le32(chunk + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
      byte_rate = le32(fmt + 8);
      if (le16(fmt + 2) == 0 || byte_rate == 0) return std::nullopt;
      // RIFF pads chunks to an even length. Sixteen bytes are already read, so a size of 18 skips
      // 2 more and a size of 19 skips 4.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      if (byte_rate == 0) return std::nullopt;
      return static_cast<float>(static_cast<double>(size) / byte_rate);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return std::nullopt;
}

std::unique_ptr<AudioBackend> make_silent_backend() { return std::make_unique<SilentBackend>(); }

// The cast gives null when another backend is in use, and the list is then empty.
std::vector<VoiceInfo> silent_voices() {
  auto* s = dynamic_cast<SilentBackend*>(&backend());
  return s ? s->voices() : std::vector<VoiceInfo>{};
}

std::uint64_t silent_starts() {
  auto* s = dynamic_cast<SilentBackend*>(&backend());
  return s ? s->starts() : 0;
}

}  // namespace nl::audio
