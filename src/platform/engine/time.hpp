#pragma once
// Frame time. Sampled once at the start of each frame, so every hook and
// routine of a frame sees the same clock.
#include <cstdint>

namespace nl {

class Time {
 public:
  /// Scaled frame time; inside on_physics_step it is the fixed step.
  float delta() const { return in_physics_ ? fixed_step_ : delta_; }
  float unscaled_delta() const { return unscaled_delta_; }
  float scale() const { return scale_; }
  /// Negative or non-finite scales are ignored.
  void set_scale(float s);
  float fixed_step() const { return fixed_step_; }
  /// Non-positive or non-finite steps are ignored.
  void set_fixed_step(float s);
  /// Game seconds since the run started (sum of scaled frame times).
  double game_time() const { return game_time_; }
  /// Unscaled seconds since the run started.
  double real_time() const { return real_time_; }
  std::uint64_t frame() const { return frame_; }
  bool in_physics_step() const { return in_physics_; }
  /// The share of a fixed step of game time that the physics steps have not
  /// yet taken (0..1): how far past the last step this frame is drawn.
  float step_remainder() const;
  /// Game time stands still this frame: something outside the game covers
  /// it (a full-screen ad over an app that pauses for one). The scaled delta
  /// is 0, no physics step runs and game-time waits do not move; unscaled
  /// time, real-time waits and frame waits go on.
  bool held() const { return held_; }
  /// Game time not yet taken by physics steps (a replay starts from the recorded one).
  double physics_backlog() const { return physics_accumulator_; }
  void set_physics_backlog(double s) { physics_accumulator_ = s >= 0 ? s : 0; }

 private:
  friend class Engine;
  void advance(double unscaled_dt, bool held);

  float delta_ = 0, unscaled_delta_ = 0, scale_ = 1, fixed_step_ = 0.02f;
  double game_time_ = 0, real_time_ = 0;
  double physics_accumulator_ = 0;
  std::uint64_t frame_ = 0;
  bool in_physics_ = false;
  bool held_ = false;
};

}  // namespace nl
