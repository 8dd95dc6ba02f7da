// Binding scene data to component fields: every field kind, and every kind of
// error with its file, JSON path and expectation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/scene_data/test_types.hpp"

namespace nl::test {
namespace {

using ::testing::HasSubstr;
using json = nlohmann::json;

// Small scene texts are parsed and built into a fresh Engine, and the resulting components or the
// thrown LoadError are compared with what a table row expects. A row gives only the fields of one
// component, or a whole scene where the fault lies outside those fields; scene_with wraps the
// former in a fixed scene and build_text runs the build. The JSON paths in the error table
// therefore depend on that layout, with Holder as object 0 and TestFieldKinds as its component 0.
// The last two tests check the order of creating, binding and waking. The scene name here is only
// a label for the text, which errors must give back.
const char* kFile = "scenes/Test.json";

// The root is opened anew for each build, so a bad config or build list in the fixture directory
// fails these tests whatever their scene text is.
Content fixture_content() { return Content::open(NL_SOURCE_DIR "/tests/fixtures/scene_data"); }

// Holder carries the fields under test; Other and Holder/Child are targets.
std::string scene_with(const std::string& fields) {
  // The fields are pasted in as raw text after a comma, so they must not be empty or end in a
  // comma. They may also close the component and open another, as the "unknown type" row does to
  // get an error at components/1.
  return R"({"objects": [
    {"name": "Holder", "components": [{"type": "TestFieldKinds", )" +
         fields + R"(}],
     "children": [{"name": "Child", "components": [{"type": "TestTarget"}]}]},
    {"name": "Other", "components": [{"type": "TestTarget"}]}
  ]})";
}

// Errors from parsing and from building both leave here as exceptions. After a failed build the
// engine can still hold the objects made so far.
void build_text(Engine& e, const std::string& text) {
  fixture_content().build_json(e, read_json_text(text, kFile), kFile);
}

// The check gets the engine as well as the component, so that a bound reference can be compared
// with what find returns for the same path.
struct KindCase {
  const char* kind;
  std::string fields;
  std::function<void(Engine&, TestFieldKinds&)> check;
};

TEST(SceneBinding, BindsEveryFieldKind) {
  const KindCase cases[] = {
      {"bool", R"("flag": true)", [](Engine&, TestFieldKinds& k) { EXPECT_TRUE(k.flag); }},
      {"int", R"("count": -7)", [](Engine&, TestFieldKinds& k) { EXPECT_EQ(k.count, -7); }},
      {"int written as 3.0", R"("count": 3.0)", [](Engine&, TestFieldKinds& k) { EXPECT_EQ(k.count, 3); }},
      {"float", R"("speed": 2.5)", [](Engine&, TestFieldKinds& k) { EXPECT_FLOAT_EQ(k.speed, 2.5f); }},
      {"float from an integer", R"("speed": 4)", [](Engine&, TestFieldKinds& k) { EXPECT_FLOAT_EQ(k.speed, 4.0f); }},
      {"string", R"("label": "Go!")", [](Engine&, TestFieldKinds& k) { EXPECT_EQ(k.label, "Go!"); }},
      {"colour rgb", R"("tint": [1, 0.5, 0])",
       [](Engine&, TestFieldKinds& k) {
         // Three numbers leave out alpha, which then becomes 1.
         EXPECT_EQ(k.tint, (Color{1, 0.5f, 0, 1}));
       }},
      {"colour rgba", R"("tint": [0, 0, 1, 0.25])",
       [](Engine&, TestFieldKinds& k) {
         // With a fourth number alpha is taken from the text, here 0.25.
         EXPECT_EQ(k.tint, (Color{0, 0, 1, 0.25f}));
       }},
      {"vectors", R"("v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4])",
       [](Engine&, TestFieldKinds& k) {
         EXPECT_EQ(k.v2, glm::vec2(1, 2));
         EXPECT_EQ(k.v3, glm::vec3(1, 2, 3));
         EXPECT_EQ(k.v4, glm::vec4(1, 2, 3, 4));
       }},
      {"arrays", R"("times": [30, 42.5], "names": ["a", "b", "c"])",
       [](Engine&, TestFieldKinds& k) {
         // Exact comparison is fine here because 30 and 42.5 have exact float values.
         EXPECT_EQ(k.times, (std::vector<float>{30, 42.5f}));
         EXPECT_EQ(k.names, (std::vector<std::string>{"a", "b", "c"}));
       }},
      {"object ref, forward", R"("target": {"ref": "Other"})",
       [](Engine& e, TestFieldKinds& k) { EXPECT_EQ(k.target.get(), e.find("Other")); }},
      {"object ref to a child", R"("target": {"ref": "Holder/Child"})",
       [](Engine& e, TestFieldKinds& k) { EXPECT_EQ(k.target.get(), e.find("Holder/Child")); }},
      {"null ref", R"("target": null)", [](Engine&, TestFieldKinds& k) { EXPECT_FALSE(k.target); }},
      {"component ref", R"("other": {"ref": "Other"})",
       [](Engine& e, TestFieldKinds& k) { EXPECT_EQ(k.other.get(), e.find("Other")->get_component<TestTarget>()); }},
      {"array of refs", R"("targets": [{"ref": "Other"}, null, {"ref": "Holder/Child"}])",
       [](Engine& e, TestFieldKinds& k) {
         // The size is asserted because the lines below index the array. The null keeps its place
         // as an empty reference, so Holder/Child stays at index 2.
         ASSERT_EQ(k.targets.size(), 3u);
         EXPECT_EQ(k.targets[0].get(), e.find("Other"));
         EXPECT_FALSE(k.targets[1]);
         EXPECT_EQ(k.targets[2].get(), e.find("Holder/Child"));
       }},
      {"action with Type.op and an argument", R"("on_click": {"ref": "Other", "op": "TestTarget.SetCount", "arg": 3})",
       [](Engine& e, TestFieldKinds& k) {
         // No value is passed, so the bound 3 must reach the operation.
         EXPECT_TRUE(invoke(k.on_click));
         EXPECT_EQ(e.find("Other")->get_component<TestTarget>()->count, 3);
       }},
      {"action with a bare op and no argument", R"("on_click": {"ref": "Holder/Child", "op": "Hit"})",
       [](Engine& e, TestFieldKinds& k) {
         // Without a type name the operation is looked for on the components of the target object.
         EXPECT_TRUE(invoke(k.on_click));
         EXPECT_EQ(e.find("Holder/Child")->get_component<TestTarget>()->hits, 1);
       }},
      {"action for a slider: a float operation without arg", R"("on_click": {"ref": "Other", "op": "SetSpeed"})",
       [](Engine& e, TestFieldKinds& k) {
         // Loading accepts a float operation without its argument because the value can come at
         // call time. The call alone is refused, and the same action succeeds once 0.5 is passed.
         EXPECT_FALSE(invoke(k.on_click)) << "no value to pass";
         EXPECT_TRUE(invoke(k.on_click, json(0.5)));
         EXPECT_FLOAT_EQ(e.find("Other")->get_component<TestTarget>()->speed, 0.5f);
       }},
      {"enabled", R"("enabled": false)", [](Engine&, TestFieldKinds& k) { EXPECT_FALSE(k.enabled()); }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new engine for each row keeps find from returning a Holder or Other built by an earlier
    // row.
    Engine e;
    ASSERT_NO_THROW(build_text(e, scene_with(c.fields)));
    auto* k = e.find("Holder")->get_component<TestFieldKinds>();
    // The checks take a reference, so a missing component has to stop the test before the pointer
    // is followed.
    ASSERT_NE(k, nullptr);
    c.check(e, *k);
  }
}

// An empty json_path stands for the document as a whole, as in the row whose scene is an array.
struct ErrorCase {
  const char* kind;
  std::string scene;
  std::string json_path;
  std::string expected;  // a part of the message saying what was expected or wrong
};

TEST(SceneBinding, ReportsEveryErrorWithFilePathAndExpectation) {
  // The path goes as deep as the faulty value. A bad element of "times" is reported at /times/1,
  // but a vector counts as one value, so a bad number in local_position is reported at the field
  // itself. A count of 1e300 is a whole number yet does not fit an int, so it gets the same
  // message as a fraction. Faults in an action, its argument included, are reported at on_click
  // and not at a key inside it.
  const ErrorCase cases[] = {
      {"bad JSON", R"({"objects": [{"name": "A", "tag": tru}]})", "/objects/0/tag", "invalid JSON"},
      {"duplicate key", R"({"objects": [{"name": "A", "name": "B"}]})", "/objects/0/name", "duplicate key \"name\""},
      {"not a scene", R"([1, 2])", "", "expected a scene {\"objects\": [...]}"},
      {"unknown type", scene_with(R"("count": 1}, {"type": "TestFieldKindz")"), "/objects/0/components/1/type",
       "unknown component type \"TestFieldKindz\" (did you mean \"TestFieldKinds\"?)"},
      {"abstract type", R"({"objects": [{"name": "A", "components": [{"type": "TestAbstract"}]}]})",
       "/objects/0/components/0/type", "TestAbstract cannot be added to an object (it is abstract)"},
      {"unknown field", scene_with(R"("speeed": 1)"), "/objects/0/components/0/speeed",
       "unknown field \"speeed\" of TestFieldKinds; its fields: flag, count, speed, label, tint"},
      {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour",
       "unknown key \"colour\"; an object has name, tag, active"},
      {"object without name", R"({"objects": [{"tag": "Player"}]})", "/objects/0", "expected \"name\""},
      {"wrong type", scene_with(R"("count": "seven")"), "/objects/0/components/0/count",
       "TestFieldKinds.count: expected an integer, found \"seven\""},
      {"fraction for an integer", scene_with(R"("count": 2.5)"), "/objects/0/components/0/count",
       "expected an integer, found 2.5"},
      {"int out of range", scene_with(R"("count": 1e300)"), "/objects/0/components/0/count", "expected an integer"},
      {"wrong type in an array", scene_with(R"("times": [30, "x", 10])"), "/objects/0/components/0/times/1",
       "TestFieldKinds.times: expected a number, found \"x\""},
      {"short vector", scene_with(R"("v3": [1, 2])"), "/objects/0/components/0/v3", "expected an array of 3 numbers"},
      {"wrong object field", R"({"objects": [{"name": "A", "local_position": [0, "up", 0]}]})",
       "/objects/0/local_position", "local_position: expected an array of 3"},
      {"kept child", R"({"objects": [{"name": "A", "children": [{"name": "B", "keep_across_loads": true}]}]})",
       "/objects/0/children/0/keep_across_loads", "only top-level objects are kept"},
      {"dangling reference", scene_with(R"("target": {"ref": "Nowhere/Thing"})"), "/objects/0/components/0/target",
       "no object at \"Nowhere/Thing\""},
      {"dangling reference in an array", scene_with(R"("targets": [{"ref": "Other"}, {"ref": "Other/Gone"}])"),
       "/objects/0/components/0/targets/1", "no object at \"Other/Gone\""},
      {"reference without the component", scene_with(R"("other": {"ref": "Holder"})"), "/objects/0/components/0/other",
       "the object at \"Holder\" has no TestTarget"},
      {"prefab path in the scene", scene_with(R"("target": {"ref": "./Child"})"), "/objects/0/components/0/target",
       "relative to a prefab instance"},
      {"bad action arg", scene_with(R"("on_click": {"ref": "Other", "op": "TestTarget.SetCount", "arg": "three"})"),
       "/objects/0/components/0/on_click",
       "\"arg\" of TestTarget.SetCount: expected an integer argument, found \"three\""},
      {"fraction for an int action", scene_with(R"("on_click": {"ref": "Other", "op": "SetCount", "arg": 1.5})"),
       "/objects/0/components/0/on_click", "expected an integer argument"},
      {"arg for an action without one", scene_with(R"("on_click": {"ref": "Other", "op": "Hit", "arg": 1})"),
       "/objects/0/components/0/on_click", "expected no argument"},
      {"action op missing", scene_with(R"("on_click": {"ref": "Other", "op": "TestTarget.Fly"})"),
       "/objects/0/components/0/on_click", "TestTarget has no operation \"Fly\"; its operations: Hit, SetCount"},
      {"action on an object without the type", scene_with(R"("on_click": {"ref": "Holder", "op": "TestTarget.Hit"})"),
       "/objects/0/components/0/on_click", "the object at \"Holder\" has no TestTarget"},
      {"action target dangling", scene_with(R"("on_click": {"ref": "Gone", "op": "Hit"})"),
       "/objects/0/components/0/on_click", "no object at \"Gone\""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Engine e;
    // Only LoadError is caught. Another exception type would leave the loop and fail the test
    // without running the remaining rows.
    try {
      build_text(e, c.scene);
      ADD_FAILURE() << "no error";
    } catch (const LoadError& err) {
      EXPECT_EQ(err.file, kFile);
      EXPECT_EQ(err.json_path, c.json_path);
      // The path part is dropped when it is empty: the message starts with "scenes/Test.json: "
      // for the whole document and with "scenes/Test.json: /objects/0/tag: " for the bad JSON row.
      std::string place =
          c.json_path.empty() ? std::string(kFile) + ": " : std::string(kFile) + ": " + c.json_path + ": ";
      EXPECT_THAT(err.what(), HasSubstr(place));
      EXPECT_THAT(err.what(), HasSubstr(c.expected));
    }
  }
}

TEST(SceneBinding, FailedBuildLeavesNothingThatWakesUp) {
  Engine e;
  // The label is valid and the count is not, so the build stops partway through binding Holder.
  EXPECT_THROW(build_text(e, scene_with(R"("label": "x", "count": "bad")")), LoadError);
  // Both top-level objects are there although binding failed on the first, so objects are created
  // before fields are bound. That order is also what lets a reference point forward.
  ASSERT_EQ(e.roots().size(), 2u);
  EXPECT_FALSE(e.roots()[0]->active_self());
  // An empty string shows that the component's create step has not run. It would have recorded the
  // label otherwise.
  EXPECT_EQ(e.roots()[0]->get_component<TestFieldKinds>()->seen_at_create, "");
  // The leftovers must be cleared by the next frame without waking, and the count of 0 includes
  // Holder's child.
  e.run_frame();
  EXPECT_EQ(e.live_object_count(), 0u);
}

TEST(SceneBinding, FieldsAreBoundBeforeAnyComponentWakes) {
  Engine e;
  build_text(e, scene_with(R"("label": "ready", "target": {"ref": "Other"})"));
  // The recorded text joins the label and the target's name with a bar. Other comes after Holder
  // in the scene, so its name can appear only if references are resolved before Holder wakes.
  EXPECT_EQ(e.find("Holder")->get_component<TestFieldKinds>()->seen_at_create, "ready|Other");
}

}  // namespace
}  // namespace nl::test
