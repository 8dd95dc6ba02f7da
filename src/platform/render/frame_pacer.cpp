#include "platform/render/frame_pacer.hpp"

#include <thread>

namespace nl {

void FramePacer::set_cap(int fps) {
  if (fps == fps_) return;
  fps_ = fps > 0 ? fps : 0;
  period_ = fps_ > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_))
                     : Clock::duration{};
  started_ = false;  // a new rate starts its own grid
}

FramePacer::Clock::time_point FramePacer::deadline(Clock::time_point now) {
  if (fps_ == 0) return now;
  if (!started_) {
    started_ = true;
    last_ = now;
    return now;
  }
  const Clock::time_point due = last_ + period_;
  if (now <= due) {
    last_ = due;
    ++held_;
    return due;
  }
  // Late by less than a period: still on the grid, so the average holds.
  last_ = now - due < period_ ? due : now;
  return now;
}

void FramePacer::wait() {
  const Clock::time_point now = Clock::now();
  const Clock::time_point due = deadline(now);
  if (due > now) std::this_thread::sleep_until(due);
}

}  // namespace nl
