// Calling a bound operation at run time: the operation is looked up again at
// each call, and every way it cannot run is logged and reported as false.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/scene_data/test_types.hpp"

namespace nl::test {
namespace {

using ::testing::HasSubstr;
using json = nlohmann::json;

// The tests bind an Action (an object, an operation name and an argument), pass it to invoke, and
// then check either the component's new state or the false result together with the newest log
// line. The last test calls nothing and compares the printed form of an Action. The helper reads
// the reason of a failure from the log, so it has to be called right after the invoke it belongs
// to, before something else is logged. An empty log gives an empty string, so a check for a reason
// fails instead of reading from an empty list.
std::string last_log() {
  auto lines = log::recent(1);
  return lines.empty() ? "" : lines.back();
}

TEST(Actions, CallWithTheBoundOrTheSlidersArgument) {
  Engine e;
  SceneObject& o = e.create_object("Target");
  auto& t = o.add_component<TestTarget>();
  EXPECT_TRUE(invoke({&o, "TestTarget.SetLabel", "go"}));
  EXPECT_EQ(t.label, "go");
  // The value passed to the call wins over the bound one: 0.25 is bound, 0.75 is passed, and speed
  // ends at 0.75.
  EXPECT_TRUE(invoke({&o, "SetSpeed", 0.25}, json(0.75)));
  EXPECT_FLOAT_EQ(t.speed, 0.75f);
  EXPECT_TRUE(invoke({&o, "SetFlag", true}));
  EXPECT_TRUE(t.flag);
  EXPECT_TRUE(invoke({&o, "Hit", nullptr}, json(0.5)));  // a slider on an operation without argument
  EXPECT_EQ(t.hits, 1);
}

TEST(Actions, FindsTheOperationAtCallTime) {
  Engine e;
  SceneObject& o = e.create_object("Target");
  o.add_component<TestTarget>();
  Action a{&o, "TestTarget.SetCount", 4};
  // The action was made while this component lived. The frame is run so that the component is gone
  // before the call.
  o.get_component<TestTarget>()->destroy();
  e.run_frame();
  EXPECT_FALSE(invoke(a));
  EXPECT_THAT(last_log(), HasSubstr("has no TestTarget"));

  auto& derived = o.add_component<TestDerivedTarget>();  // "Type.op" also reaches derived types
  EXPECT_TRUE(invoke(a));
  EXPECT_EQ(derived.count, 4);
}

TEST(Actions, ReportsWhyItCannotRun) {
  Engine e;
  SceneObject& o = e.create_object("Target");
  o.add_component<TestTarget>();
  struct Case {
    const char* kind;
    Action action;
    std::optional<json> arg;
    const char* logged;
  } cases[] = {
      {"argument of the wrong kind", {&o, "SetCount", "four"}, std::nullopt, "expected an integer argument"},
      {"slider value for an int", {&o, "SetCount", 1}, json(0.5), "expected an integer argument"},
      {"no such operation",
       {&o, "Jump", nullptr},
       std::nullopt,
       "no component on \"Target\" has an operation \"Jump\""},
      {"the operation throws", {&o, "Explode", nullptr}, std::nullopt, "Explode on Target failed: boom"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_FALSE(invoke(c.action, c.arg));
    EXPECT_THAT(last_log(), HasSubstr(c.logged));
  }
  o.destroy();
  e.run_frame();
  // The action still names the destroyed object, so the call must notice this and not follow a
  // stale pointer.
  EXPECT_FALSE(invoke(cases[0].action));
  EXPECT_THAT(last_log(), HasSubstr("its target object is gone"));
  EXPECT_FALSE(invoke(Action{}));  // nothing bound
}

TEST(Actions, PrintAsSceneData) {
  Engine e;
  SceneObject& o = e.create_object("Menu");
  e.create_object("Play", &o).add_component<TestTarget>();
  Action a{e.find("Menu/Play"), "TestTarget.SetCount", 3};
  EXPECT_EQ(FieldTraits<Action>::to_json(a), (json{{"ref", "Menu/Play"}, {"op", "TestTarget.SetCount"}, {"arg", 3}}));
  EXPECT_EQ(FieldTraits<Action>::to_json(Action{}), json(nullptr));
}

}  // namespace
}  // namespace nl::test
