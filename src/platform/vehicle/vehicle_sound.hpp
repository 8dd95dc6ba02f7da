#pragma once
// What a vehicle sounds like: an engine loop whose pitch and volume follow the
// engine's speed and the throttle, tyres that squeal when they slide or the
// handbrake locks them, and a knock on a hit as hard as the hit. Each plays on
// a spatial source of its own (a child made at the first frame), so a car is
// heard where it is. The vehicle model has no gearbox: the engine's speed is
// the road speed's share of the top speed, raised by the throttle.
// Silent while the game is frozen; the pause silences the listener itself.
#include "platform/audio/audio.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

#include <cstdint>

#include <glm/vec3.hpp>

namespace nl {

class RigidBody;
class VehicleController;

class VehicleSound : public Component {
 public:
  Ref<AudioClip> engine_clip, skid_clip, impact_clip;

  /// Engine pitch standing still and at the top speed with the throttle down.
  float idle_pitch = 0.5f;
  float top_pitch = 1.6f;
  /// How much of the pitch range the throttle alone gives (revving on the spot).
  float throttle_pitch = 0.15f;
  /// Engine volume off the throttle and with it fully down.
  float idle_volume = 0.25f;
  float full_volume = 0.5f;
  /// The share of the way to the wanted pitch and volume covered per second.
  float rev_rate = 6;
  /// Sideways slide (m/s) where the tyres start to squeal and where they are loudest.
  float skid_start = 2;
  float skid_full = 7;
  float skid_volume = 0.7f;
  /// A locked wheel squeals from this speed (km/h).
  float handbrake_skid_kmh = 15;
  /// Hits softer than this (N·s) make no sound; from impact_full on, the loudest.
  float impact_min = 600;
  float impact_full = 12000;
  /// The sources' full-volume radius and how far away they fade to their least.
  float min_distance = 4;
  float max_distance = 250;

  /// What the sounds are doing now (for the console and the tests).
  float engine_pitch = 0;
  float engine_volume = 0;
  float skid_level = 0;
  float last_impact = 0;  // the last hit's impulse, N·s
  /// Hits of at least impact_min so far, and about where the last one struck
  /// (the side of the car facing what it hit): the sparks read them.
  std::int32_t impacts = 0;
  glm::vec3 impact_point{0.0f};

  /// Takes the clips and tuning of another (the traffic cars copy one template).
  void take_settings(const VehicleSound& from);

  void on_physics_step() override;
  void on_contact(SceneObject& other) override;
  void on_frame() override;
  void on_disable() override;

 private:
  AudioSource* make_source(const char* name, const Ref<AudioClip>& clip, bool loop);
  Ref<AudioSource> engine_, skid_, impact_;
  // Looked up once: asked for every frame and step.
  Ref<VehicleController> vehicle_;
  Ref<RigidBody> body_;
  glm::vec3 velocity_before_{0.0f};  // the body's velocity before this step
  bool made_ = false;
  float revs_ = -1;  // the eased pitch; below 0 until the first frame
  float loudness_ = 0;
};

}  // namespace nl
