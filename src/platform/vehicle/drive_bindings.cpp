/*
 * Ties driving actions to keys and gamepad controls, by name for the controls file and by value
 * for the game. Two tables hold the gamepad's names and serve both directions of lookup, as well
 * as keeping gamepad keys out of the keyboard section. DriveBindings::value() turns whatever is
 * bound to an action into one number, and a single shared set of bindings is read through
 * current() and replaced through set_current().
 */
#include "platform/vehicle/drive_bindings.hpp"

#include <algorithm>

#include "platform/engine/statics.hpp"

namespace nl {
namespace {

// Indexed by the DriveAction value, so the order here must follow the enum.
constexpr std::array<std::string_view, kDriveActions> kActionNames = {
    "gas", "brake", "steer_left", "steer_right", "nitro", "handbrake", "pause"};

// The pad's buttons by their controls.json names; B and Back are the back key
// of the menus and are not offered.
struct PadButtonName {
  std::string_view name;
  Key key;
};
constexpr PadButtonName kPadButtons[] = {
    {"a", Key::PadA},           {"x", Key::PadX},           {"y", Key::PadY},
    {"start", Key::PadStart},   {"lb", Key::ShoulderLeft},  {"rb", Key::ShoulderRight},
    {"dpad_up", Key::PadUp},    {"dpad_down", Key::PadDown}, {"dpad_left", Key::PadLeft},
    {"dpad_right", Key::PadRight}};

// One direction of an axis: the sign turns that direction positive, so a stick's two halves can be
// bound to different actions.
struct PadAxisName {
  std::string_view name;
  PadAxis axis;
  float sign;
};
constexpr PadAxisName kPadAxes[] = {
    {"left_stick_left", PadAxis::LeftX, -1},   {"left_stick_right", PadAxis::LeftX, 1},
    {"left_stick_up", PadAxis::LeftY, -1},     {"left_stick_down", PadAxis::LeftY, 1},
    {"right_stick_left", PadAxis::RightX, -1}, {"right_stick_right", PadAxis::RightX, 1},
    {"right_stick_up", PadAxis::RightY, -1},   {"right_stick_down", PadAxis::RightY, 1},
    {"left_trigger", PadAxis::TriggerLeft, 1}, {"right_trigger", PadAxis::TriggerRight, 1}};

bool is_pad_key(Key k) {
  return std::any_of(std::begin(kPadButtons), std::end(kPadButtons), [k](const PadButtonName& b) { return b.key == k; });
}

// defaults() looks names up in the tables above; being constexpr, they are ready before this is
// initialised.
DriveBindings g_current = DriveBindings::defaults();
const StaticReset reset_current([] { g_current = DriveBindings::defaults(); });

}  // namespace

std::string_view action_name(DriveAction a) { return kActionNames[static_cast<std::size_t>(a)]; }

std::optional<DriveAction> action_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kDriveActions; ++i)
    if (kActionNames[i] == name) return static_cast<DriveAction>(i);
  return std::nullopt;
}

std::optional<Key> keyboard_key_from_name(std::string_view name) {
  if (name == "back") return std::nullopt;  // the keyboard's is "escape"
  std::optional<Key> k = key_from_name(name);
  // Keyboard and gamepad share the Key type, so a gamepad key found by its general name is turned
  // away here.
  if (!k || is_pad_key(*k)) return std::nullopt;
  return k;
}

// Key::Back has to be written as "escape", since keyboard_key_from_name() refuses "back".
std::string_view keyboard_key_name(Key k) { return k == Key::Back ? "escape" : key_name(k); }

std::optional<PadControl> pad_control_from_name(std::string_view name) {
  for (const auto& b : kPadButtons)
    if (b.name == name) return PadControl{b.key};
  for (const auto& a : kPadAxes)
    if (a.name == name) return PadControl{std::nullopt, a.axis, a.sign};
  return std::nullopt;
}

// Matches a button if there is one, otherwise axis and sign together. A control in neither table,
// such as one with a sign of 0.5, gives "?".
std::string pad_control_name(const PadControl& c) {
  for (const auto& b : kPadButtons)
    if (c.button == b.key) return std::string(b.name);
  for (const auto& a : kPadAxes)
    if (!c.button && c.axis == a.axis && c.sign == a.sign) return std::string(a.name);
  return "?";
}

DriveBindings DriveBindings::defaults() {
  DriveBindings b;
  auto set = [&b](DriveAction a, std::vector<Key> keys, std::vector<std::string_view> pad) {
    b.keys[static_cast<std::size_t>(a)] = std::move(keys);
    // The lookup result is used unchecked, so each gamepad name below must be in one of the two
    // tables.
    for (std::string_view n : pad) b.pad[static_cast<std::size_t>(a)].push_back(*pad_control_from_name(n));
  };
  set(DriveAction::Gas, {Key::Up, Key::W}, {"right_trigger"});
  set(DriveAction::Brake, {Key::Down, Key::S}, {"left_trigger"});
  set(DriveAction::SteerLeft, {Key::Left, Key::A}, {"left_stick_left", "dpad_left"});
  set(DriveAction::SteerRight, {Key::Right, Key::D}, {"left_stick_right", "dpad_right"});
  set(DriveAction::Nitro, {Key::Shift, Key::N}, {"a"});
  set(DriveAction::Handbrake, {Key::Space}, {"x"});
  set(DriveAction::Pause, {Key::Back}, {"start"});
  return b;
}

// The result lies in 0..1, and an action with nothing bound gives 0. A held key or button gives
// full 1 at once; among sticks and triggers the one pushed furthest counts.
float DriveBindings::value(DriveAction a, const Input& in) const {
  const std::size_t i = static_cast<std::size_t>(a);
  float v = 0;
  for (Key k : keys[i])
    if (in.key_held(k)) return 1;
  for (const PadControl& c : pad[i]) {
    if (c.button) {
      if (in.key_held(*c.button)) return 1;
    } else {
      // With LeftX at -0.4, left_stick_left gives -0.4 * -1 = 0.4, while left_stick_right gives
      // -0.4, clamped to 0.
      v = std::max(v, std::clamp(in.pad_axis(c.axis) * c.sign, 0.0f, 1.0f));
    }
  }
  return v;
}

// Keyboard keys come first, then gamepad buttons; axis controls have no key to pass on and are
// left out.
std::vector<Key> DriveBindings::pause_keys() const {
  const std::size_t i = static_cast<std::size_t>(DriveAction::Pause);
  std::vector<Key> out = keys[i];
  for (const PadControl& c : pad[i])
    if (c.button) out.push_back(*c.button);
  return out;
}

// The reference is to the one shared object, so a caller that keeps it sees later changes, but
// iterators into its lists do not outlast set_current().
const DriveBindings& DriveBindings::current() { return g_current; }
void DriveBindings::set_current(DriveBindings b) { g_current = std::move(b); }

}  // namespace nl
