#pragma once
// A drivable vehicle: its tuning, whether it takes control input, its inputs
// and its nitro state. Motion (wheels, engine, steering) is the physics
// backend's; this component holds what the game reads and writes.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/audio.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {

class BoxCollider;
class RigidBody;

class VehicleController : public Component {
 public:
  /// Top speed in km/h.
  float top_speed = 160;
  /// Peak engine torque in N·m.
  float engine_torque = 2500;
  /// Whether hits deform the vehicle (off on low-memory devices).
  bool damage = false;
  /// A vehicle that does not accept control stands still, whatever its inputs.
  bool accepts_control = false;
  /// Driven by the AI driver, not by the on-screen controls.
  bool ai_controlled = false;

  // Inputs, written each frame by the drive controls or the AI driver.
  float throttle_input = 0;  // 0..1
  float brake_input = 0;     // 0..1
  float steer_input = 0;     // -1..1
  float handbrake_input = 0; // 0..1
  float boost_input = 1;     // 1 (none) .. 2.5 (full)

  // Nitro state; the game's nitro step reads and writes it every physics step.
  bool nitro_enabled = false;
  /// Computer-driven vehicles never write the player's gauge.
  bool ai_nitro = false;
  float nitro_reserve = 100;      // 0..100
  float nitro_consumption = 25;   // units per second while boosting
  float time_since_boost = 0;     // seconds
  Ref<AudioClip> nitro_clip;
  std::vector<Ref<AudioClip>> blow_off_clips;

  /// Below this speed (km/h) a tipped-over vehicle counts as stopped for reset().
  static constexpr float kResetMaxSpeedKmh = 5;
  /// Tilt of the vehicle's up axis from the world's up beyond which it counts as tipped over.
  static constexpr float kResetMinTiltDegrees = 60;
  /// How far reset() lifts a righted vehicle, so its wheels clear the ground.
  static constexpr float kResetLift = 0.5f;

  /// Rights a nearly stopped, tipped-over vehicle: upright with its heading
  /// kept, lifted a little, at rest. Otherwise does nothing. Returns whether
  /// it acted.
  bool reset();
  /// How many times reset() was asked for (pressed), acted or not.
  std::int32_t reset_requests = 0;

  // ---- Game hook: the nitro step -------------------------------------------
  /// Run for every vehicle on every fixed physics step, after the vehicle's
  /// own step. The game installs it; empty means no nitro.
  static std::function<void(VehicleController&)>& nitro_step();
  void on_physics_step() override;
  // ---- end of the nitro hook ---------------------------------------------------

  /// Speed in km/h: the rigid body's velocity magnitude × 3.6 (0 without a body).
  float speed_kmh() const;
  RigidBody* body() const;

  // ---- Raycast drive: wheels, engine, brakes and steering on the physics backend ----
  /// Wheel layout in the vehicle's frame, metres; the vehicle's origin is at the ground.
  float wheel_radius = 0.35f;
  float wheel_base = 2.7f;
  float track_width = 1.7f;
  /// The chassis box, added as the vehicle's collider when it has none.
  glm::vec3 chassis_size{1.8f, 0.6f, 4.2f};
  glm::vec3 chassis_center{0.0f, 0.7f, 0.0f};
  /// The front wheels' angle now, radians, positive to the right; it follows
  /// the steering input at a limited rate.
  float steer_angle = 0;
  /// Full lock at the present speed, in radians (it narrows as the speed grows).
  float steer_lock() const;
  /// Puts this step's inputs on the wheels. Runs in on_physics_step before the
  /// game's nitro step; does nothing without a physics backend or a rigid body.
  void drive_step();
  // ---- end of the raycast drive --------------------------------------------------

 private:
  // The body and chassis box looked up last (asked for on every step).
  mutable Ref<RigidBody> body_;
  Ref<BoxCollider> chassis_;
};

}  // namespace nl
