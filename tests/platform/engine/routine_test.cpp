/*
 * Checks how routines are timed and ended, and how events and work posted from another thread fit
 * into the frame. Small components start routines and count their progress; the tests run headless
 * frames by hand and read the counters. A routine runs up to its first wait inside start(),
 * resumes during later frames and is dropped when its owner's object leaves the hierarchy.
 */
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/events.hpp"

namespace nl::test {
namespace {

enum class WaitKind { Game, Real, Frame };

struct WaitCase {
  const char* name;
  float scale;
  WaitKind kind;
  double seconds;
  std::optional<std::uint64_t> frames_to_resume;  // nullopt: not within 10,000 frames
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

// Waits once and notes the frame before and after, so the difference is the wait's length in
// frames.
class Waiter : public Component {
 public:
  WaitKind kind = WaitKind::Game;
  double secs = 0;
  std::uint64_t started_frame = 0;
  std::optional<std::uint64_t> resumed_frame;

  void on_start() override {
    started_frame = engine().time().frame();
    start(run());
  }
  Routine run() {
    switch (kind) {
      case WaitKind::Game: co_await seconds(secs); break;
      case WaitKind::Real: co_await real_seconds(secs); break;
      case WaitKind::Frame: co_await next_frame(); break;
    }
    resumed_frame = engine().time().frame();
  }
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, ResumeAfterTheirClockHasRun) {
  const WaitCase& c = GetParam();
  Engine e;  // 60 frames a second, headless
  e.time().set_scale(c.scale);
  auto& w = e.create_object("W").add_component<Waiter>();
  // Set before the first frame, since on_start() runs there and begins the wait from these fields.
  w.kind = c.kind;
  w.secs = c.seconds;
  e.run_until([&] { return w.resumed_frame.has_value(); }, 10'000);
  if (c.frames_to_resume) {
    ASSERT_TRUE(w.resumed_frame.has_value());
    EXPECT_EQ(*w.resumed_frame - w.started_frame, *c.frames_to_resume);
  } else {
    EXPECT_FALSE(w.resumed_frame.has_value());
  }
}

// A frame adds scale / 60 s of game time: at 0.5 one second takes 120 frames, and at 0.00001 even
// 10,000 frames give under 0.002 s. Real time ignores the scale, and a zero wait still costs one
// frame.
INSTANTIATE_TEST_SUITE_P(Engine, RoutineWaits,
                         ::testing::Values(WaitCase{"game_1s_scale_1", 1.0f, WaitKind::Game, 1.0, 60},
                                           WaitCase{"game_1s_scale_half", 0.5f, WaitKind::Game, 1.0, 120},
                                           WaitCase{"game_2s_nearly_frozen", 0.00001f, WaitKind::Game, 2.0, std::nullopt},
                                           WaitCase{"real_1s_nearly_frozen", 0.00001f, WaitKind::Real, 1.0, 60},
                                           WaitCase{"game_zero_is_next_frame", 1.0f, WaitKind::Game, 0.0, 1},
                                           WaitCase{"game_zero_frozen_is_next_frame", 0.00001f, WaitKind::Game, 0.0, 1},
                                           WaitCase{"next_frame", 1.0f, WaitKind::Frame, 0.0, 1}),
                         [](const ::testing::TestParamInfo<WaitCase>& i) { return i.param.name; });

class Looper : public Component {
 public:
  int runs = 0;
  int body_steps = 0;
  bool flag = false;
  Routine again() {
    ++runs;
    co_await next_frame();
    ++body_steps;
    if (runs < 5) start(again());  // a routine may start itself again
  }
  Routine wait_for_flag() {
    co_await until([this] { return flag; });
    ++body_steps;
  }
};

TEST(Engine, RoutinesStartEagerlyAndMayRestartThemselves) {
  Engine e;
  auto& l = e.create_object("L").add_component<Looper>();
  l.start(l.again());
  EXPECT_EQ(l.runs, 1);  // ran up to its first wait within start()
  EXPECT_EQ(l.body_steps, 0);
  e.run_frames(10);
  EXPECT_EQ(l.runs, 5);
  // Each run adds one step after its wait; the fifth sees runs at 5 and starts no other, so ten
  // frames are more than enough.
  EXPECT_EQ(l.body_steps, 5);
  EXPECT_EQ(e.live_routine_count(), 0u);
}

TEST(Engine, RoutinesEndWithTheirObjectLeavingTheHierarchyButNotWithDisabling) {
  Engine e;
  SceneObject& parent = e.create_object("P");
  auto& l = e.create_object("L", &parent).add_component<Looper>();
  l.start(l.wait_for_flag());
  l.set_enabled(false);
  l.flag = true;
  e.run_frame();
  EXPECT_EQ(l.body_steps, 1);  // a disabled owner's routine still runs

  l.flag = false;
  l.set_enabled(true);
  l.start(l.wait_for_flag());
  parent.set_active(false);  // the owner's object leaves the hierarchy through its parent
  // Already zero with no frame run: the routine is dropped within set_active().
  EXPECT_EQ(e.live_routine_count(), 0u);
  parent.set_active(true);
  // Would let the old routine finish if reactivating the parent revived it; the count staying at 1
  // shows it does not.
  l.flag = true;
  e.run_frames(3);
  EXPECT_EQ(l.body_steps, 1);

  l.start(l.wait_for_flag());
  e.find("P/L")->destroy();
  e.run_frame();
  EXPECT_EQ(e.live_routine_count(), 0u);
}

TEST(Engine, ARoutineCannotStartOnAnInactiveObject) {
  Engine e;
  auto& l = e.create_object("L").add_component<Looper>();
  l.object().set_active(false);
  // Calling again() runs none of its body; start() would, and its refusal leaves runs at 0.
  EXPECT_FALSE(l.start(l.again()));
  EXPECT_EQ(l.runs, 0);
}

TEST(Engine, PostedWorkRunsOnTheMainThreadAtTheNextFrame) {
  Engine e;
  std::thread::id ran_on;
  int runs = 0;
  std::thread worker([&] {
    e.post([&] {
      ran_on = std::this_thread::get_id();
      ++runs;
    });
  });
  // Joined before any frame, so the work is surely queued and the main thread can read runs
  // without a race.
  worker.join();
  EXPECT_EQ(runs, 0);
  e.run_frame();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(Engine, AnEventNeverReachesADestroyedSubscriber) {
  struct Listener : Component {
    int heard = 0;
    // Ends the subscription when the component is freed, which matters because the callbacks below
    // hold a reference to it.
    Subscription sub;
  };
  Engine e;
  Event<int> ev;
  auto& a = e.create_object("A").add_component<Listener>();
  auto& b = e.create_object("B").add_component<Listener>();
  a.sub = ev.subscribe([&a](int v) { a.heard += v; });
  b.sub = ev.subscribe([&b](int v) { b.heard += v; });
  ev.emit(1);
  a.object().destroy();
  e.run_frame();  // a is freed with its subscription
  ev.emit(10);
  // 1 + 10 for b; a is freed by now, so its counter cannot be read and the subscriber count stands
  // in for it.
  EXPECT_EQ(b.heard, 11);
  EXPECT_EQ(ev.subscriber_count(), 1u);
}

}  // namespace
}  // namespace nl::test
