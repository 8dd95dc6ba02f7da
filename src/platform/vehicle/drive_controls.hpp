#pragma once
// The on-screen driving controls: a steering scheme (arrow buttons, tilting
// the device, a steering wheel), gas, brake and nitro, and the camera button.
#include <cstdint>
#include <functional>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace nl {

class VehicleCamera;

class DriveControls : public Component {
 public:
  enum Scheme : std::int32_t { Arrows = 0, Tilt = 1, SteeringWheel = 2 };
  static constexpr std::int32_t kSchemes = 3;

  std::int32_t steering_scheme = Arrows;
  /// The camera that the camera button switches (empty: the first active one).
  Ref<VehicleCamera> camera;

  // What the player is pressing now.
  float gas = 0;     // 0..1
  float brake = 0;   // 0..1
  float steer = 0;   // -1..1
  float nitro = 0;   // 0..1
  float handbrake = 0;

  /// The on-screen pads that stand for the pedals, the nitro and the two
  /// steering directions: each is drawn pressed while what it stands for is.
  Ref<SceneObject> gas_pad, brake_pad, nitro_pad, steer_left_pad, steer_right_pad;
  /// True when `o` is one of the pads and the player is pressing what it stands for.
  bool pad_pressed(const SceneObject& o) const;
  /// The UI object the primary pointer (mouse button or touch) is held on this
  /// frame, set by the UI pointer's hit test at the input step; empty when the
  /// pointer is up or over nothing. Held on a pad, it presses what the pad stands for.
  static Ref<SceneObject>& pointer_held_on();

  // ---- Game hook: the input hand-over ---------------------------------------
  /// Run every frame while the controls are active: passes what the player
  /// presses on to the vehicles. The game installs it (its nitro holds the
  /// pedal down while a boost runs); empty means the vehicles get nothing.
  static std::function<void(DriveControls&)>& input_handover();
  void on_frame() override;
  // ---- end of the hand-over hook -----------------------------------------------

  /// Reads the keys and gamepad controls of the run's bindings
  /// (DriveBindings::current) and the pad the pointer is held on into the
  /// pedals and steering, whatever the steering scheme. Runs at the start of on_frame, before the hand-over.
  void read_input();

  /// Selects a scheme by index; indices outside 0..2 are ignored (and logged).
  void set_steering_scheme(std::int32_t index);
  /// Switches the camera to its next mode.
  void change_camera();

 private:
  bool keys_engaged_ = false;  // keys or the pad drove the pedals last frame
};

}  // namespace nl
