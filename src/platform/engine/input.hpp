#pragma once
// Per-frame input: keys that went down this frame, keys held, the pointer.
// A backend (the window, or a script) queues raw events; the engine applies
// them at the input step of the next frame, so "down this frame" holds for
// exactly one frame.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace nl {

enum class Key : std::uint8_t {
  Back,  // Escape, or the gamepad's B or Back button
  Up,
  Down,
  Left,
  Right,
  W,
  A,
  S,
  D,
  Space,
  Shift,
  N,
  C,
  R,
  Enter,
  F3,   // the frame-rate display
  F11,  // full screen (the window takes it before the game)
  ShoulderLeft,   // the gamepad's left shoulder button
  ShoulderRight,  // and its right one
  // A gamepad's D-pad and face buttons (its B and Back are the back key).
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
  PadA,
  PadX,
  // The rest of the keyboard a player may bind driving keys to, and the pad's
  // other buttons (Start is the back key through the pause binding).
  B, E, F, G, H, I, J, K, L, M, O, P, Q, T, U, V, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Ctrl,
  Alt,
  Tab,
  PadY,
  PadStart,
  Count
};

/// A gamepad's analogue axes: sticks in [-1, 1] (right and down positive),
/// triggers in [0, 1].
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

std::string_view key_name(Key k);
std::optional<Key> key_from_name(std::string_view name);

class Input {
 public:
  bool key_down(Key k) const { return down_[idx(k)]; }
  bool key_held(Key k) const { return held_[idx(k)]; }
  bool key_up(Key k) const { return up_[idx(k)]; }

  bool pointer_down() const { return pointer_down_; }
  bool pointer_up() const { return pointer_up_; }
  bool pointer_held() const { return pointer_held_; }
  glm::vec2 pointer_position() const { return pointer_pos_; }
  /// Wheel notches this frame: + up (away from the player), - down.
  float wheel() const { return wheel_; }

  /// Where the gamepad's axis stands now (0 without a pad); set directly by
  /// the backend, as a stick is held rather than pressed.
  float pad_axis(PadAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
  void set_pad_axis(PadAxis a, float v) { axes_[static_cast<std::size_t>(a)] = v; }
  void release_pad_axes() {
    for (float& v : axes_) v = 0;
  }

  /// Keys that count as the back key as well (the pause binding; the pad's
  /// Start until one is set): going down they make the back key go down in
  /// the same frame.
  void set_back_keys(std::vector<Key> keys) { back_keys_ = std::move(keys); }
  bool is_back_key(Key k) const;

  // Raw events, applied at the next frame's input step.
  void queue_key(Key k, bool down) { pending_.push_back({Ev::KeyEv, k, down, {}}); }
  /// Down in the next frame and up in the one after: a tap.
  void queue_tap(Key k) {
    queue_key(k, true);
    pending_release_.push_back(k);
  }
  void queue_pointer(bool down, glm::vec2 pos) { pending_.push_back({Ev::PointerEv, Key::Count, down, pos}); }
  void queue_pointer_move(glm::vec2 pos) { pending_.push_back({Ev::MoveEv, Key::Count, false, pos}); }
  /// `notches` of the wheel with the pointer at `pos`.
  void queue_wheel(glm::vec2 pos, float notches) { pending_.push_back({Ev::WheelEv, Key::Count, false, pos, notches}); }

  /// The window lost the player's focus or was minimised in this frame.
  bool focus_lost() const { return focus_lost_; }
  void queue_focus_lost() { focus_lost_pending_ = true; }

  /// The engine's input step: clears the one-frame flags and applies the queue.
  void begin_frame();

  /// What the game reads this frame, whole: a replay records it at the input
  /// step and puts it back there in place of the frame's events.
  struct State {
    std::uint64_t down = 0, held = 0, up = 0;  // one bit a key
    bool pointer_down = false, pointer_up = false, pointer_held = false, focus_lost = false;
    glm::vec2 pointer{0, 0};
    float wheel = 0;
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes{};
    bool operator==(const State&) const = default;
  };
  State state() const;
  /// Replaces this frame's input; events queued for later frames are dropped.
  void set_state(const State& s);

 private:
  static constexpr std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  enum class Ev : std::uint8_t { KeyEv, PointerEv, MoveEv, WheelEv };
  struct Raw {
    Ev kind;
    Key key;
    bool down;
    glm::vec2 pos;
    float notches = 0;
  };
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  bool down_[kKeys] = {}, held_[kKeys] = {}, up_[kKeys] = {};
  bool pointer_down_ = false, pointer_up_ = false, pointer_held_ = false;
  glm::vec2 pointer_pos_{0, 0};
  float wheel_ = 0;
  bool focus_lost_ = false, focus_lost_pending_ = false;
  float axes_[static_cast<std::size_t>(PadAxis::Count)] = {};
  std::vector<Key> back_keys_{Key::PadStart};
  std::vector<Raw> pending_;
  std::vector<Key> pending_release_, release_next_;
};

}  // namespace nl
