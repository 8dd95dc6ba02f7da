#pragma once
// Our own frame pacing: at most N frames a second are presented, whatever the
// vertical sync does (a level start turns it off). Each frame waits for its
// deadline, one period after the last one, so frames a little late or early
// keep the average at the cap; a frame more than a period late (a load, a
// stall) starts a new grid from itself instead of rushing to catch up.
#include <chrono>
#include <cstdint>

namespace nl {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// `fps` 0: no cap.
  void set_cap(int fps);
  int cap() const { return fps_; }

  /// The deadline of the frame ready at `now`: when it may be presented
  /// (`now` itself when there is no cap or the frame is late).
  Clock::time_point deadline(Clock::time_point now);
  /// Waits until the next frame's deadline.
  void wait();

  /// Frames that had to wait for their deadline.
  std::uint64_t held() const { return held_; }

 private:
  int fps_ = 0;
  Clock::duration period_{};
  bool started_ = false;
  Clock::time_point last_{};
  std::uint64_t held_ = 0;
};

}  // namespace nl
