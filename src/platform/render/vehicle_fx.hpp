#pragma once
// What a vehicle shows besides its shape: its lamps, the nitro flame's
// particles, tyre smoke, dust and sparks. Scene data that only the window's
// renderer reads: no physics, no game state, and headless runs never look at
// them. The particles live in particles.hpp.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/scene_data/color.hpp"

#include <cstdint>

#include <glm/vec3.hpp>

namespace nl {

/// Where an emitter left off: the share of a particle still owed, and where
/// it last emitted from (so a fast car leaves a trail, not clumps).
struct EmitterState {
  float owed = 0;
  glm::vec3 last{0.0f};
  bool has_last = false;
  std::uint64_t seen = 0;  // the frame it last emitted in
  std::uint64_t impacts_seen = 0;
};

/// Head and tail lamps on the front and back faces of the vehicle's body
/// (`body`, or the child named "Body"); the tail lamps burn brighter while
/// the brake is down.
class CarLights : public Component {
 public:
  Ref<SceneObject> body;
  Color head_color{1.0f, 0.95f, 0.8f, 1.0f};
  Color tail_color{1.0f, 0.08f, 0.04f, 1.0f};
  /// A lamp's size across, metres.
  float size = 0.3f;
  /// The tail lamps' brightness off and on the brake (0..1).
  float tail_level = 0.35f;
  float brake_level = 1.0f;
};

/// The nitro flame: particles out of its object's +y (the exhaust points
/// back) for as long as the object is active — the flame object is the switch.
class FlameJet : public Component {
 public:
  /// Particles per second of game time at quality 5 (fewer below).
  float rate = 160;
  /// How fast they leave the exhaust (m/s), on top of the car's own motion.
  float speed = 7;
  float life = 0.22f;
  /// Their size as they leave and as they go out, metres.
  float size = 0.45f;
  float end_size = 0.12f;
  Color core{1.0f, 0.6f, 0.15f, 0.55f};
  Color edge{0.9f, 0.15f, 0.02f, 0.4f};
  EmitterState state;
};

/// Tyre smoke when the car slides or the handbrake drags its wheels, dust
/// when it runs off the road, sparks on a hard hit; none while its body is
/// kinematic (a far traffic car cruising its lane).
class TyreEffects : public Component {
 public:
  /// Sideways speed (m/s) from which the tyres smoke.
  float slide_start = 2.5f;
  /// The handbrake smokes from this speed (km/h).
  float handbrake_kmh = 15;
  float smoke_rate = 60;  // per second and wheel, at full slide
  Color smoke_color{0.86f, 0.86f, 0.86f, 0.5f};
  /// Dust off the road from this speed (km/h).
  float dust_kmh = 15;
  float dust_rate = 50;
  Color dust_color{0.62f, 0.5f, 0.34f, 0.85f};
  /// A hit whose impulse (N·s, as the impact sound hears it) reaches this throws sparks.
  float spark_impulse = 3000;
  std::int32_t sparks = 60;
  /// The share of the quality level's particle budget this car's smoke, dust
  /// and sparks may fill (the traffic leaves the rest to the racers).
  float budget = 1;
  EmitterState smoke_state[2], dust_state[2], spark_state;
};

}  // namespace nl
