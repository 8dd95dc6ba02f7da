// The frame-rate cap's deadlines, on a clock the test sets.
#include "platform/render/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nl {
namespace {

using Clock = FramePacer::Clock;
using ms = std::chrono::milliseconds;

Clock::time_point at(int t) { return Clock::time_point(ms(t)); }

TEST(FramePacer, DeadlinesKeepTheCapWithoutCatchingUp) {
  struct Frame {
    int ready, due;  // ms
  };
  struct Case {
    const char* what;
    int fps;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"no cap: every frame at once", 0, {{0, 0}, {1, 1}, {2, 2}, {500, 500}}},
      {"fast frames wait one period each", 50, {{0, 0}, {5, 20}, {21, 40}, {41, 60}}},
      // Late by less than a period: shown at once, the grid kept, so the next is early again.
      {"a little late stays on the grid", 50, {{0, 0}, {25, 25}, {30, 40}, {41, 60}}},
      // A stall: no burst of frames to make up for it, a new grid from the late frame.
      {"a stall starts a new grid", 50, {{0, 0}, {5, 20}, {300, 300}, {301, 320}, {322, 340}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer p;
    p.set_cap(c.fps);
    for (const Frame& f : c.frames) EXPECT_EQ(p.deadline(at(f.ready)), at(f.due)) << "frame ready at " << f.ready;
  }
}

TEST(FramePacer, ANewCapStartsItsOwnGridAndCountsHeldFrames) {
  FramePacer p;
  p.set_cap(50);
  EXPECT_EQ(p.deadline(at(0)), at(0));
  EXPECT_EQ(p.deadline(at(1)), at(20));
  p.set_cap(10);
  EXPECT_EQ(p.deadline(at(21)), at(21));
  EXPECT_EQ(p.deadline(at(22)), at(121));
  p.set_cap(0);
  EXPECT_EQ(p.deadline(at(123)), at(123));
  EXPECT_EQ(p.held(), 2u);
}

}  // namespace
}  // namespace nl
