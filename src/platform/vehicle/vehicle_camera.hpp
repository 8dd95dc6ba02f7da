#pragma once
// The camera that follows a vehicle. Its modes are the ones the camera button
// cycles through, plus a cinematic mode that only the game switches to.
#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"

namespace nl {

class VehicleCamera : public Component {
 public:
  enum Mode : std::int32_t { Chase = 0, Near = 1, Top = 2, Cinematic = 3 };
  /// Chase, Near and Top: the modes the camera button cycles through.
  static constexpr std::int32_t kSelectableModes = 3;

  /// The vehicle followed.
  Ref<SceneObject> target;
  std::int32_t mode = Chase;
  /// Chase mode: distance behind and height above the target, in metres.
  float follow_distance = 3.2f;
  float follow_height = 1.4f;

  /// The next selectable mode (Chase → Near → Top → Chase); from the
  /// cinematic mode back to Chase.
  void next_mode();
  /// Sets a mode; values outside the known modes are ignored (and logged).
  void set_mode(std::int32_t m);
  void set_cinematic() { set_mode(Cinematic); }
  /// How many times next_mode() ran.
  std::int32_t mode_changes = 0;

  // ---- Field of view (added with the nitro zoom) ------------------------------
  // The game nudges the lens's field of view (a boost widens it); the camera
  // eases it back to rest every frame, so the nudges stay a short zoom.
  /// The lens's resting field of view in degrees; 0 takes the lens's own at the first frame.
  float rest_field_of_view = 0;
  /// The share of the way back to rest covered per second.
  float field_of_view_return = 4;
  void on_frame() override;
  // ---- end of the field-of-view block -------------------------------------------------

  // ---- Following the target -------------------------------------------------------------
  /// Cinematic mode: distance from the target and turn rate (rad/s of real time) of the orbit.
  float cinematic_distance = 7;
  float cinematic_turn_rate = 0.5f;
  /// The share of the way to the wanted spot covered per second (higher: stiffer).
  float follow_stiffness = 8;
  /// Moves the rig to its mode's spot by where the target is drawn this
  /// frame and points it there; after the frame so the target has moved. Unscaled time: it keeps
  /// moving in slow motion and stops in a frozen game.
  void after_frame() override;
  // ---- end of following ----------------------------------------------------------------------

 private:
  float orbit_angle_ = 0;
  bool placed_ = false;  // the first frame jumps to the spot
};

}  // namespace nl
