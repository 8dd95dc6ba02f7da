#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "recorder.hpp"

namespace nl::test {
namespace {

struct LifecycleCase {
  const char* name;
  // Builds the scene (inside a build scope, as a scene load does).
  std::function<void(Engine&, Journal&)> build;
  // Runs after the first frame; the journal is cleared before it.
  std::function<void(Engine&)> act;
  Journal expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

Recorder& add_recorder(Engine& e, Journal& j, const char* obj, const char* label, SceneObject* parent = nullptr,
                       bool routine = false) {
  SceneObject& o = e.create_object(obj, parent);
  auto& r = o.add_component<Recorder>(j, label);
  r.with_routine = routine;
  return r;
}

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, HooksRunInTheDocumentedOrder) {
  const LifecycleCase& c = GetParam();
  Journal j;  // outlives the engine, whose teardown still reports hooks
  Engine e;
  {
    Engine::BuildScope scope(e);
    c.build(e, j);
  }
  e.run_frame();
  if (c.act) {
    j.clear();
    c.act(e);
  }
  EXPECT_EQ(j, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Lifecycle,
    ::testing::Values(
        LifecycleCase{"active_at_load",
                      [](Engine& e, Journal& j) {
                        add_recorder(e, j, "A", "a", nullptr, true);
                        add_recorder(e, j, "B", "b", e.find("A"));
                      },
                      [](Engine& e) { e.run_frame(); },
                      // second frame: frame hooks, then routines, then after-frame hooks
                      {"a:frame", "b:frame", "a:routine", "a:after", "b:after"}},
        LifecycleCase{"load_order",
                      [](Engine& e, Journal& j) {
                        add_recorder(e, j, "A", "a");
                        add_recorder(e, j, "B", "b", e.find("A"));
                        add_recorder(e, j, "C", "c");
                      },
                      nullptr,
                      // creation and enabling in scene order when the build closes, then the first frame
                      {"a:create", "a:enable", "b:create", "b:enable", "c:create", "c:enable", "a:start", "b:start",
                       "c:start", "a:frame", "b:frame", "c:frame", "a:after", "b:after", "c:after"}},
        LifecycleCase{"activated_later",
                      [](Engine& e, Journal& j) {
                        add_recorder(e, j, "A", "a");
                        add_recorder(e, j, "B", "b", e.find("A"));
                        e.find("A")->set_active(false);
                      },
                      [](Engine& e) {
                        e.find("A")->set_active(true);  // hooks run within the call, parents first
                        e.find("A")->get_component<Recorder>()->on_frame();  // marker: the call has returned
                        e.run_frame();
                      },
                      {"a:create", "a:enable", "b:create", "b:enable", "a:frame", "a:start", "b:start", "a:frame",
                       "b:frame", "a:after", "b:after"}},
        LifecycleCase{"deactivated",
                      [](Engine& e, Journal& j) {
                        add_recorder(e, j, "A", "a", nullptr, true);
                        add_recorder(e, j, "B", "b", e.find("A"));
                      },
                      [](Engine& e) {
                        e.find("A")->set_active(false);
                        e.run_frame();  // nothing runs: no frame hooks, the routine ended
                        e.find("A")->set_active(true);  // enable again, no second create or start
                        e.run_frame();
                      },
                      {"a:disable", "b:disable", "a:enable", "b:enable", "a:frame", "b:frame", "a:after", "b:after"}},
        LifecycleCase{"destroyed",
                      [](Engine& e, Journal& j) {
                        add_recorder(e, j, "A", "a");
                        add_recorder(e, j, "B", "b", e.find("A"));
                      },
                      [](Engine& e) {
                        e.find("A")->destroy();  // marked; the rest of this frame still runs
                        e.run_frame();
                        e.run_frame();
                      },
                      {"a:frame", "b:frame", "a:after", "b:after", "a:disable", "b:disable", "a:destroy",
                       "b:destroy"}},
        LifecycleCase{"behaviour_disabled",
                      [](Engine& e, Journal& j) { add_recorder(e, j, "A", "a", nullptr, true); },
                      [](Engine& e) {
                        e.find("A")->get_component<Recorder>()->set_enabled(false);
                        e.run_frame();  // no frame hooks, but the routine goes on
                        e.find("A")->get_component<Recorder>()->set_enabled(true);
                      },
                      {"a:disable", "a:routine", "a:enable"}},
        LifecycleCase{"inactive_parent_defers_create",
                      [](Engine& e, Journal& j) {
                        SceneObject& p = e.create_object("P");
                        p.set_active(false);
                        add_recorder(e, j, "A", "a", &p);
                      },
                      [](Engine& e) {
                        e.run_frame();  // never created while the parent is inactive
                        e.find("P")->set_active(true);
                      },
                      {"a:create", "a:enable"}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& i) { return i.param.name; });

TEST(Engine, HandlesReadEmptyOnlyAfterTheEndOfTheFrame) {
  Journal j;
  Engine e;
  SceneObject& o = e.create_object("A");
  auto& r = o.add_component<Recorder>(j, "a");
  Ref<SceneObject> ro(o);
  Ref<Recorder> rr(r);
  o.destroy();
  EXPECT_TRUE(ro);
  EXPECT_TRUE(rr);
  e.run_frame();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rr);
  EXPECT_EQ(e.find("A"), nullptr);
  EXPECT_THROW(rr->on_frame(), MissingReference);
}

TEST(Engine, AThrowingHookIsLoggedAndPlayGoesOn) {
  struct Thrower : Component {
    int frames = 0;
    void on_frame() override {
      ++frames;
      Ref<SceneObject> missing;
      missing->set_active(true);
    }
  };
  Engine e;
  auto& t = e.create_object("T").add_component<Thrower>();
  e.run_frames(3);
  EXPECT_EQ(t.frames, 3);
  auto lines = nl::log::recent(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("on_frame"), std::string::npos);
}

}  // namespace
}  // namespace nl::test
