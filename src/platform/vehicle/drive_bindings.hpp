#pragma once
// Which keys and gamepad controls drive the car: a table the player can change
// (controls.json), read by the drive controls in every steering scheme.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/input.hpp"

namespace nl {

enum class DriveAction : std::uint8_t { Gas, Brake, SteerLeft, SteerRight, Nitro, Handbrake, Pause, Count };
inline constexpr std::size_t kDriveActions = static_cast<std::size_t>(DriveAction::Count);

/// "gas", "brake", "steer_left", "steer_right", "nitro", "handbrake", "pause".
std::string_view action_name(DriveAction a);
std::optional<DriveAction> action_from_name(std::string_view name);

/// One thing on a gamepad: a button (the engine's key for it) or one half of
/// an axis (a stick pushed one way, a trigger pulled).
struct PadControl {
  std::optional<Key> button;
  PadAxis axis = PadAxis::Count;
  float sign = 1;  // the half of the axis: +1 right/down/pulled, -1 left/up
  bool operator==(const PadControl&) const = default;
};

/// The names of controls.json: keyboard keys ("up", "w", "escape", "1",
/// "ctrl" ...) and gamepad controls ("a", "start", "dpad_left",
/// "left_stick_left", "right_trigger" ...).
std::optional<Key> keyboard_key_from_name(std::string_view name);
std::string_view keyboard_key_name(Key k);
std::optional<PadControl> pad_control_from_name(std::string_view name);
std::string pad_control_name(const PadControl& c);

struct DriveBindings {
  std::array<std::vector<Key>, kDriveActions> keys;
  std::array<std::vector<PadControl>, kDriveActions> pad;

  /// Arrows / WASD, Shift or N nitro, Space handbrake, Escape pause; the pad's
  /// left stick or D-pad steers, right trigger gas, left trigger brake, A
  /// nitro, X handbrake, Start pause.
  static DriveBindings defaults();

  /// How far the action is pressed now, 0..1: the most of its keys (0 or 1)
  /// and pad controls (an axis by how far it is pushed).
  float value(DriveAction a, const Input& in) const;

  /// The keys and pad buttons of the pause action, which count as the back key.
  std::vector<Key> pause_keys() const;

  /// The bindings of this run (the defaults until the game sets its own).
  static const DriveBindings& current();
  static void set_current(DriveBindings b);

  bool operator==(const DriveBindings&) const = default;
};

}  // namespace nl
