/*
 * Turns queued key, pointer and wheel events into per-frame input state, and maps keys to and from
 * their text names. Events wait in a pending queue until begin_frame() replays them in order,
 * deriving down and up edges from changes in the held flags. state() and set_state() copy the
 * result out and back in, so a frame's input can be restored without replaying events.
 */
#include "platform/engine/input.hpp"

#include <algorithm>
#include <array>

namespace nl {
namespace {
// Indexed by the Key value, so the order here must match the enum. A missing name would still
// compile and leave an empty entry at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "back", "up", "down", "left", "right", "w", "a", "s", "d",
    "space", "shift", "n", "c", "r", "enter", "f3", "f11", "lb", "rb",
    "pad_up", "pad_down", "pad_left", "pad_right", "pad_a", "pad_x",
    "b", "e", "f", "g", "h", "i", "j", "k", "l", "m", "o", "p", "q", "t", "u", "v", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "ctrl", "alt", "tab", "pad_y", "pad_start"};
}  // namespace

std::string_view key_name(Key k) { return kNames[static_cast<std::size_t>(k)]; }

std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Key>(i);
  }
  // An accepted alias only: key_name() gives "back" for the same key.
  if (name == "escape") return Key::Back;
  return std::nullopt;
}

bool Input::is_back_key(Key k) const {
  return k == Key::Back || std::find(back_keys_.begin(), back_keys_.end(), k) != back_keys_.end();
}

// Shifting a 64-bit value by 64 or more is undefined, so a larger key set needs a wider State.
static_assert(static_cast<std::size_t>(Key::Count) <= 64, "Input::State keeps a key a bit");

Input::State Input::state() const {
  State s;
  for (std::size_t i = 0; i < kKeys; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (down_[i]) s.down |= bit;
    if (held_[i]) s.held |= bit;
    if (up_[i]) s.up |= bit;
  }
  s.pointer_down = pointer_down_;
  s.pointer_up = pointer_up_;
  s.pointer_held = pointer_held_;
  s.focus_lost = focus_lost_;
  s.pointer = pointer_pos_;
  s.wheel = wheel_;
  for (std::size_t i = 0; i < s.axes.size(); ++i) s.axes[i] = axes_[i];
  return s;
}

void Input::set_state(const State& s) {
  for (std::size_t i = 0; i < kKeys; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    down_[i] = (s.down & bit) != 0;
    held_[i] = (s.held & bit) != 0;
    up_[i] = (s.up & bit) != 0;
  }
  pointer_down_ = s.pointer_down;
  pointer_up_ = s.pointer_up;
  pointer_held_ = s.pointer_held;
  focus_lost_ = s.focus_lost;
  // Anything still queued is dropped, so the next begin_frame() doesn't mix older events into the
  // restored state.
  focus_lost_pending_ = false;
  pointer_pos_ = s.pointer;
  wheel_ = s.wheel;
  for (std::size_t i = 0; i < s.axes.size(); ++i) axes_[i] = s.axes[i];
  pending_.clear();
  pending_release_.clear();
  release_next_.clear();
}

void Input::begin_frame() {
  for (std::size_t i = 0; i < kKeys; ++i) down_[i] = up_[i] = false;
  pointer_down_ = pointer_up_ = false;
  wheel_ = 0;
  // A focus loss noted between frames shows for exactly one frame.
  focus_lost_ = focus_lost_pending_;
  focus_lost_pending_ = false;
  // Taps queued last frame are released now, one frame after going down, and
  // before this frame's events: a key tapped again goes down again.
  std::vector<Raw> releases;
  for (Key k : release_next_) releases.push_back({Ev::KeyEv, k, false, {}});
  pending_.insert(pending_.begin(), releases.begin(), releases.end());
  release_next_ = std::move(pending_release_);
  pending_release_.clear();
  for (const Raw& r : pending_) {
    switch (r.kind) {
      case Ev::KeyEv: {
        std::size_t i = idx(r.key);
        if (r.down) {
          // Only a change of held makes an edge, so a repeated down adds none. Down then up within
          // one frame sets both edges and leaves held false.
          if (!held_[i]) down_[i] = true;
          held_[i] = true;
        } else {
          if (held_[i]) up_[i] = true;
          held_[i] = false;
        }
        break;
      }
      case Ev::PointerEv:
        pointer_pos_ = r.pos;
        if (r.down) {
          if (!pointer_held_) pointer_down_ = true;
          pointer_held_ = true;
        } else {
          if (pointer_held_) pointer_up_ = true;
          pointer_held_ = false;
        }
        break;
      case Ev::MoveEv:
        pointer_pos_ = r.pos;
        break;
      case Ev::WheelEv:
        pointer_pos_ = r.pos;
        // Notches add up over the frame: 1 and then 2 give 3.
        wheel_ += r.notches;
        break;
    }
  }
  pending_.clear();
  // Only the down edge is passed on to Back; its held and up flags stay as they were.
  for (Key k : back_keys_)
    if (down_[idx(k)]) down_[idx(Key::Back)] = true;
}

}  // namespace nl
