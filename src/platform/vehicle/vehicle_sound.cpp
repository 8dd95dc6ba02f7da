/*
 * Turns the state of a car's controller and body into the pitch and volume of three child sources.
 * on_physics_step stores the body's velocity and on_contact measures the change since then, so the
 * store has to come before the contacts of the same step. on_frame makes the sources at its first
 * run and drives the two loops from then on, while the knock is started by on_contact. The levels
 * are also kept in public fields, which are filled even when a clip is missing and no source
 * exists.
 */
#include "platform/vehicle/vehicle_sound.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/engine/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl {
namespace {

// Below this time scale the game is frozen (the outcome and pause dialogs).
constexpr float kFrozenScale = 0.01f;

// NaN and infinities become 0, as std::clamp would let a NaN through into a volume or an eased
// value that never recovers.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// Copies settings only, not sources or running state. Clips and distances are read once, when
// on_frame makes the sources, so call this before the first frame; the other values are read as
// they are used.
void VehicleSound::take_settings(const VehicleSound& from) {
  engine_clip = from.engine_clip;
  skid_clip = from.skid_clip;
  impact_clip = from.impact_clip;
  idle_pitch = from.idle_pitch;
  top_pitch = from.top_pitch;
  throttle_pitch = from.throttle_pitch;
  idle_volume = from.idle_volume;
  full_volume = from.full_volume;
  rev_rate = from.rev_rate;
  skid_start = from.skid_start;
  skid_full = from.skid_full;
  skid_volume = from.skid_volume;
  handbrake_skid_kmh = from.handbrake_skid_kmh;
  impact_min = from.impact_min;
  impact_full = from.impact_full;
  min_distance = from.min_distance;
  max_distance = from.max_distance;
}

AudioSource* VehicleSound::make_source(const char* name, const Ref<AudioClip>& clip, bool loop) {
  // A missing clip gives null, and the callers skip a sound whose reference is empty.
  if (!clip) return nullptr;
  SceneObject& o = engine().create_object(name, &object());
  auto& s = o.add_component<AudioSource>();
  s.clip = clip;
  s.loop = loop;
  s.spatial = true;
  s.min_distance = min_distance;
  s.max_distance = max_distance;
  // Silent until on_frame or on_contact gives it a level.
  s.volume = 0;
  return &s;
}

void VehicleSound::on_physics_step() {
  if (const auto* rb = object().get_component(body_)) velocity_before_ = rb->velocity;
}

void VehicleSound::on_contact(SceneObject& other) {
  const auto* rb = object().get_component(body_);
  if (!rb) return;
  // The hit's impulse: what it did to this car's velocity over the step.
  const float impulse = std::max(rb->mass, 1.0f) * glm::length(rb->velocity - velocity_before_);
  // Written as a negation so that a NaN impulse is dropped as well.
  if (!(impulse >= impact_min)) return;
  last_impact = impulse;
  ++impacts;
  glm::vec3 toward = other.world_position() - object().world_position();
  toward.y = 0;
  const float reach = glm::length(toward);
  // The point sits 0.6 above the car's origin, toward the other object but at most 1.6 out: an
  // object 5 away gives 1.6, one 1 away gives 1. Closer than 0.01 there is no direction to divide
  // out.
  impact_point = object().world_position() + glm::vec3(0, 0.6f, 0) + (reach > 0.01f ? toward * (std::min(reach, 1.6f) / reach) : glm::vec3(0));
  // The count, impulse and point are already set, so their readers see the hit even without a
  // sound.
  if (!impact_) return;
  const float span = std::max(impact_full - impact_min, 1.0f);
  // The softest counted hit plays at 0.25. With the default limits 6300 N·s gives 5700 / 11400 =
  // 0.5 and a volume of 0.625; the span's floor of 1 avoids dividing by zero when the limits meet.
  impact_->volume = 0.25f + 0.75f * clamp01((impulse - impact_min) / span);
  impact_->play();
}

void VehicleSound::on_frame() {
  if (!made_) {
    // Set whatever the outcome, so a missing clip is not tried again every frame.
    made_ = true;
    engine_ = Ref<AudioSource>(make_source("EngineSound", engine_clip, true));
    skid_ = Ref<AudioSource>(make_source("SkidSound", skid_clip, true));
    impact_ = Ref<AudioSource>(make_source("ImpactSound", impact_clip, false));
  }
  if (engine_) engine_->playing = true;  // again after a disable
  const auto* v = object().get_component(vehicle_);
  const auto* rb = object().get_component(body_);
  const bool frozen = engine().time().scale() < kFrozenScale;

  const float kmh = v ? std::abs(v->speed_kmh()) : 0.0f;
  const float top = v && v->top_speed > 0 ? v->top_speed : 160.0f;
  const float throttle = v && v->accepts_control ? clamp01(v->throttle_input) : 0.0f;
  // Goes up to 1.2, so the pitch still climbs a little beyond the top speed.
  const float share = std::clamp(kmh / top, 0.0f, 1.2f);
  const float tp = clamp01(throttle_pitch);
  // With the defaults, half the top speed and full throttle give 0.85 * 0.5 + 0.15 = 0.575 of the
  // range, so a pitch of 0.5 + 1.1 * 0.575 = 1.13.
  const float want_pitch = idle_pitch + (top_pitch - idle_pitch) * ((1 - tp) * share + tp * throttle);
  const float want_loud = clamp01(0.8f * throttle + 0.2f * share);
  const float ease = clamp01(rev_rate * engine().time().unscaled_delta());
  if (!frozen) {
    // The first unfrozen frame takes the wanted pitch at once; later ones ease. Both values hold
    // during a freeze, so the engine comes back as it was.
    revs_ = revs_ < 0 ? want_pitch : revs_ + (want_pitch - revs_) * ease;
    loudness_ += (want_loud - loudness_) * ease;
  }
  // The floor also covers a freeze before the first pitch, when revs_ is still -1.
  engine_pitch = std::max(revs_, 0.05f);
  engine_volume = frozen ? 0.0f : idle_volume + (full_volume - idle_volume) * loudness_;
  if (engine_) {
    engine_->pitch = engine_pitch;
    engine_->volume = engine_volume;
  }

  // Tyres: a sideways slide, or the handbrake dragging locked wheels.
  float skid = 0;
  if (rb && v && !frozen) {
    const float sideways = std::abs(glm::dot(rb->velocity, object().right()));
    // With the defaults a sideways 4.5 m/s gives 2.5 / 5 = 0.5.
    skid = clamp01((sideways - skid_start) / std::max(skid_full - skid_start, 0.1f));
    // A full handbrake starts at half strength at the threshold and is loudest at twice it: with
    // 15 km/h, 20 gives 0.67 and 30 gives 1. The stronger of slide and handbrake wins.
    if (v->accepts_control && v->handbrake_input > 0 && kmh > handbrake_skid_kmh)
      skid = std::max(skid, clamp01(v->handbrake_input) * std::min(1.0f, kmh / (2 * handbrake_skid_kmh)));
  }
  skid_level = skid;
  if (skid_) {
    skid_->volume = skid * skid_volume;
    skid_->playing = skid > 0.01f;
  }
}

void VehicleSound::on_disable() {
  // Before the first frame the references are empty and are skipped. on_frame starts the loops
  // again later.
  for (Ref<AudioSource>* s : {&engine_, &skid_, &impact_})
    if (*s) (*s)->playing = false;
}

NL_REGISTER_TYPE(VehicleSound) {
  t.field("engine_clip", &VehicleSound::engine_clip)
      .field("skid_clip", &VehicleSound::skid_clip)
      .field("impact_clip", &VehicleSound::impact_clip)
      .field("idle_pitch", &VehicleSound::idle_pitch)
      .field("top_pitch", &VehicleSound::top_pitch)
      .field("throttle_pitch", &VehicleSound::throttle_pitch)
      .field("idle_volume", &VehicleSound::idle_volume)
      .field("full_volume", &VehicleSound::full_volume)
      .field("rev_rate", &VehicleSound::rev_rate)
      .field("skid_start", &VehicleSound::skid_start)
      .field("skid_full", &VehicleSound::skid_full)
      .field("skid_volume", &VehicleSound::skid_volume)
      .field("handbrake_skid_kmh", &VehicleSound::handbrake_skid_kmh)
      .field("impact_min", &VehicleSound::impact_min)
      .field("impact_full", &VehicleSound::impact_full)
      .field("min_distance", &VehicleSound::min_distance)
      .field("max_distance", &VehicleSound::max_distance)
      .field("engine_pitch", &VehicleSound::engine_pitch)
      .field("engine_volume", &VehicleSound::engine_volume)
      .field("skid_level", &VehicleSound::skid_level)
      .field("last_impact", &VehicleSound::last_impact)
      .field("impacts", &VehicleSound::impacts)
      .field("impact_point", &VehicleSound::impact_point);
}

}  // namespace nl
