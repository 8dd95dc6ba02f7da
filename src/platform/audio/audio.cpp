/*
 * Turns the fields of an audio source into a voice on the current backend and keeps the two in
 * step. play() resolves the clip's path, loads it, starts the voice, then sets pitch and place;
 * on_frame() sends volume and pitch again only when they differ from the applied_ copies. Scene
 * data can write the fields directly, so on_frame() also starts, restarts or stops the voice to
 * match them. The listener volume and the window's mute are shared by all sources and stored
 * apart, so unmuting brings back the volume the game set.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/statics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {
namespace {

float g_listener_volume = 1.0f;
bool g_window_muted = false;

// Resetting the globals alone would leave the backend at the old volume.
const StaticReset reset_audio([] {
  audio::backend().stop_all();
  g_listener_volume = 1.0f;
  g_window_muted = false;
  audio::backend().set_listener_volume(1.0f);
});

// NaN and infinities give 0, so a broken volume is silent rather than loud; 1.5 gives 1.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

std::filesystem::path audio_root() {
  if (const Content* c = current_content()) return c->root() / "audio";
  return default_content_root() / "audio";
}

}  // namespace

std::filesystem::path AudioClip::resolved_path() const {
  std::filesystem::path rel(file);
  bool escapes = rel.empty() || rel.is_absolute() || rel.has_root_name();
  // Any ".." part is refused, even in "a/../b.wav", which would stay inside the folder.
  for (const auto& part : rel) escapes = escapes || part == "..";
  if (escapes) {
    log::errorf("audio clip {}: \"{}\" is not a file under the audio folder", object().path(), file);
    return {};
  }
  return audio_root() / rel;
}

// Sources -------------------------------------------------------------------

void AudioSource::stop_voice() {
  if (voice_) audio::backend().stop(voice_);
  voice_ = 0;
  voice_clip_.reset();
}

void AudioSource::play() {
  // Stopping first means every early return below leaves the source silent with playing false, so
  // on_frame() does not retry a failed start each frame.
  stop_voice();
  playing = false;
  AudioClip* c = clip.get();
  if (!c) return;
  if (!is_active_and_enabled()) {
    log::warnf("audio source {} is not active: it cannot play", object().path());
    return;
  }
  std::filesystem::path path = c->resolved_path();
  if (path.empty()) return;
  auto& be = audio::backend();
  std::optional<float> len = be.load(path);
  if (!len) return;
  c->length = *len;
  applied_volume_ = clamp01(volume);
  voice_ = be.start(path, loop, applied_volume_);
  if (!voice_) return;
  voice_clip_ = clip;
  playing = true;
  applied_pitch_ = 1;
  placed_ = false;
  if (pitch != 1) {
    applied_pitch_ = pitch;
    be.set_pitch(voice_, pitch);
  }
  apply_place();
}

void AudioSource::apply_place() {
  if (!spatial) {
    // A voice that was never placed is already flat, so only one that was placed is sent back.
    if (placed_) audio::backend().place(voice_, std::nullopt);
    placed_ = false;
    return;
  }
  AudioListener::follow_camera(engine());
  audio::Placement where;
  where.position = object().world_position();
  // The body that carries the source gives its velocity (per second of game
  // time; heard per second of real time).
  if (const RigidBody* rb = carrier()) where.velocity = rb->velocity * engine().time().scale();
  where.min_distance = min_distance;
  where.max_distance = max_distance;
  audio::backend().place(voice_, where);
  placed_ = true;
}

// Walks up from the source's own object to the first body and keeps the answer, even when there is
// none, until structure_stamp() changes.
const RigidBody* AudioSource::carrier() {
  const std::uint64_t stamp = engine().structure_stamp();
  if (stamp != carrier_stamp_) {
    carrier_stamp_ = stamp;
    carrier_.reset();
    for (const SceneObject* o = &object(); o; o = o->parent()) {
      if (auto* rb = o->get_component<RigidBody>()) {
        carrier_ = Ref<RigidBody>(rb);
        break;
      }
    }
  }
  return carrier_.get();
}

void AudioSource::stop() {
  stop_voice();
  playing = false;
}

// The flag alone is not enough: scene data can set it before a voice exists.
bool AudioSource::is_playing() const { return playing && voice_ && audio::backend().playing(voice_); }

float AudioSource::play_position() const { return is_playing() ? audio::backend().position(voice_) : 0.0f; }

void AudioSource::on_start() {
  if (play_on_start || playing) play();
}

void AudioSource::on_frame() {
  auto& be = audio::backend();
  // This must come before the restart test: with voice_ at 0 and playing still true, an ended
  // one-shot would start again.
  if (voice_ && !be.playing(voice_)) {  // a one-shot ended
    voice_ = 0;
    voice_clip_.reset();
    playing = false;
    return;
  }
  if (playing && (!voice_ || voice_clip_ != clip)) {
    play();  // asked to play from outside, or handed a new clip while playing
    return;
  }
  if (!playing && voice_) {
    stop_voice();
    return;
  }
  if (!voice_) return;
  if (clamp01(volume) != applied_volume_) {
    applied_volume_ = clamp01(volume);
    be.set_volume(voice_, applied_volume_);
  }
  if (pitch != applied_pitch_) {
    applied_pitch_ = pitch;
    be.set_pitch(voice_, pitch);
  }
  // placed_ lets a source that stopped being spatial go through once more to be made flat.
  if (spatial || placed_) apply_place();
}

void AudioSource::on_disable() { stop(); }
void AudioSource::on_destroy() { stop(); }

// Listener -------------------------------------------------------------------

float AudioListener::volume() { return g_listener_volume; }

void AudioListener::set_volume(float v) {
  // std::clamp would let NaN through, while an infinity ends at 0 or 1.
  if (std::isnan(v)) return;
  g_listener_volume = std::clamp(v, 0.0f, 1.0f);
  audio::backend().set_listener_volume(g_window_muted ? 0.0f : g_listener_volume);
}

void AudioListener::set_window_muted(bool muted) {
  g_window_muted = muted;
  audio::backend().set_listener_volume(muted ? 0.0f : g_listener_volume);
}

bool AudioListener::window_muted() { return g_window_muted; }

}  // namespace nl

using nl::AudioClip;
using nl::AudioSource;

NL_REGISTER_TYPE(AudioClip) { t.field("file", &AudioClip::file).field("length", &AudioClip::length); }

NL_REGISTER_TYPE(AudioSource) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("play_on_start", &AudioSource::play_on_start)
      .field("pitch", &AudioSource::pitch)
      .field("spatial", &AudioSource::spatial)
      .field("min_distance", &AudioSource::min_distance)
      .field("max_distance", &AudioSource::max_distance)
      .field("playing", &AudioSource::playing)
      .op("play", &AudioSource::play)
      .op("stop", &AudioSource::stop);
}
