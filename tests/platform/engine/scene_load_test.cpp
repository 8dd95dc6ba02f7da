#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "recorder.hpp"

namespace nl::test {
namespace {

// One instance per run; a later copy removes itself at the end of the frame.
class Keeper : public Component {
 public:
  static inline Ref<Keeper> instance;
  void on_create() override {
    if (!instance) {
      instance = this;
    } else if (instance.get() != this) {
      object().destroy();
    }
    object().keep_across_loads = true;
  }
};

struct Fixture {
  Journal journal;
  Engine engine;
  int builds = 0;
  Fixture() {
    Keeper::instance.reset();
    engine.scenes().set_build_list({{"First", ""}, {"Second", ""}});
    engine.scenes().set_builder([this](Engine& e, const SceneEntry& s) {
      ++builds;
      e.create_object("Keeper").add_component<Keeper>();
      e.create_object(s.name + "Thing").add_component<Recorder>(journal, s.name);
    });
  }
};

TEST(SceneLoad, HappensAtTheEndOfTheFrameKeepingMarkedObjects) {
  Fixture f;
  Engine& e = f.engine;
  e.load_scene_now(0);
  e.run_frame();
  Ref<SceneObject> keeper(e.find("Keeper"));
  Ref<SceneObject> first(e.find("FirstThing"));
  f.journal.clear();

  e.scenes().load("Second");
  EXPECT_EQ(e.scenes().active_name(), "First");
  EXPECT_TRUE(first);  // requested, not yet done
  e.run_frame();
  EXPECT_EQ(e.scenes().active_name(), "Second");
  EXPECT_FALSE(first);
  EXPECT_TRUE(keeper);
  // The old scene ran its frame, was disabled and destroyed; the new one was
  // created and enabled; it starts at the next frame.
  Journal expected{"First:frame", "First:after", "First:disable", "First:destroy", "Second:create", "Second:enable"};
  EXPECT_EQ(f.journal, expected);
  // The second scene's own Keeper is a duplicate: gone at the end of its first frame.
  int keepers_before = 0;
  for (auto& r : e.roots()) keepers_before += r->name == "Keeper";
  EXPECT_EQ(keepers_before, 2);
  e.run_frame();
  int keepers = 0;
  for (auto& r : e.roots()) keepers += r->name == "Keeper";
  EXPECT_EQ(keepers, 1);
  EXPECT_EQ(Keeper::instance->object().path(), "Keeper");
  EXPECT_TRUE(keeper);
  EXPECT_EQ(f.builds, 2);
}

TEST(SceneLoad, UnknownScenesAreLoggedAndIgnored) {
  Fixture f;
  f.engine.load_scene_now(0);
  f.engine.scenes().load("Nowhere");
  f.engine.scenes().load(7);
  f.engine.run_frame();
  EXPECT_EQ(f.engine.scenes().active_name(), "First");
  EXPECT_EQ(f.builds, 1);
}

TEST(Physics, StepsConsumeScaledTimeAtTheFixedStep) {
  struct Stepper : Component {
    int steps = 0;
    float seen_delta = 0;
    void on_physics_step() override {
      ++steps;
      seen_delta = engine().time().delta();
    }
  };
  Engine e;
  auto& s = e.create_object("S").add_component<Stepper>();
  e.run_frame();  // start
  s.steps = 0;
  e.run_frames(60);  // one second at scale 1 → 50 steps of 0.02
  EXPECT_NEAR(s.steps, 50, 1);
  EXPECT_FLOAT_EQ(s.seen_delta, 0.02f);

  s.steps = 0;
  e.time().set_scale(0.5f);
  e.time().set_fixed_step(0.01f);  // half-speed with a halved step: same steps per frame
  e.run_frames(60);
  EXPECT_NEAR(s.steps, 50, 1);

  s.steps = 0;
  e.time().set_scale(0.00001f);
  e.run_frames(600);
  EXPECT_EQ(s.steps, 0);
}

}  // namespace
}  // namespace nl::test
