// Prefab instances: "./" references, references into instances, "set"
// overrides, and the errors that must point into the prefab's own file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/json_reader.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/scene_expand.hpp"
#include "platform/scene_data/test_types.hpp"

namespace nl::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// Scene texts that use the fixture prefabs are built into an Engine, and the resulting objects,
// references and overrides are compared with the expected ones by path. The scene text is given
// inline under a made-up file name, while the prefabs are read from the root named here. An error
// can therefore belong to either file, and the error table checks which one is blamed. The
// expected counts, labels and positions rest on the contents of those prefab files, so a change to
// them can break these tests.
const std::string kRoot = NL_SOURCE_DIR "/tests/fixtures/scene_data";

void build_text(Engine& e, const std::string& text) {
  Content::open(kRoot).build_json(e, read_json_text(text, "scenes/Test.json"), "scenes/Test.json");
}

// Throwing with the path makes a wrong path fail the test with a readable message instead of a
// null pointer. The reference points into the engine's component and must not outlive it.
TestFieldKinds& kinds(Engine& e, const char* path) {
  SceneObject* o = e.find(path);
  if (!o || !o->get_component<TestFieldKinds>()) throw std::runtime_error(std::string("no TestFieldKinds at ") + path);
  return *o->get_component<TestFieldKinds>();
}

TEST(Prefabs, InstancesReferToTheirOwnPartsAndTheSceneIntoThem) {
  Engine e;
  // Left takes the prefab as it is and Right overrides it. The keys of "set" are paths inside the
  // instance, with "" for its root, and the keys below them are a type and a field.
  build_text(e, R"({"objects": [
    {"prefab": "TestSpawner", "name": "Left"},
    {"prefab": "TestSpawner", "name": "Right", "local_position": [5, 0, 0],
     "set": {"SpawnPos/Marker": {"TestTarget.count": 5}, "": {"TestFieldKinds.label": "right"}}},
    {"name": "Watcher", "components": [
      {"type": "TestFieldKinds", "target": {"ref": "Right/SpawnPos"}, "other": {"ref": "Right/SpawnPos/Marker"}}]}
  ]})");

  TestFieldKinds& left = kinds(e, "Left");
  // The prefab's own references must land inside the same instance, so Left and Right get
  // different targets from the same text.
  EXPECT_EQ(left.target.get(), e.find("Left/SpawnPos"));
  ASSERT_EQ(left.targets.size(), 2u);
  EXPECT_EQ(left.targets[0].get(), e.find("Left"));
  EXPECT_EQ(left.targets[1].get(), e.find("Left/SpawnPos/Marker"));
  EXPECT_EQ(left.label, "spawner");

  TestFieldKinds& right = kinds(e, "Right");
  EXPECT_EQ(right.target.get(), e.find("Right/SpawnPos"));
  EXPECT_EQ(right.label, "right");
  EXPECT_EQ(e.find("Right")->transform.local_position, glm::vec3(5, 0, 0));
  // The position given beside "prefab" moves only the instance's root, and the child keeps the
  // position from the prefab.
  EXPECT_EQ(e.find("Right/SpawnPos")->transform.local_position, glm::vec3(1, 2, 3));

  // Right's override to 5 must not leak into the prefab data that Left is also built from, so Left
  // keeps 1.
  EXPECT_EQ(e.find("Left/SpawnPos/Marker")->get_component<TestTarget>()->count, 1);
  EXPECT_EQ(e.find("Right/SpawnPos/Marker")->get_component<TestTarget>()->count, 5);

  TestFieldKinds& watcher = kinds(e, "Watcher");
  EXPECT_EQ(watcher.target.get(), e.find("Right/SpawnPos"));
  EXPECT_EQ(watcher.other.get(), e.find("Right/SpawnPos/Marker")->get_component<TestTarget>());
}

TEST(Prefabs, NestedInstancesResolveDotPathsInTheFileTheyWereWrittenIn) {
  Engine e;
  build_text(e, R"({"objects": [
    {"prefab": "TestLevel", "name": "Level3", "children": [{"name": "Extra"}],
     "components": [{"type": "TestTarget", "label": "appended"}]}
  ]})");
  // TestLevel's own "./" starts at the level root...
  EXPECT_EQ(kinds(e, "Level3").other.get(), e.find("Level3/Spawn/SpawnPos/Marker")->get_component<TestTarget>());
  // ...its "set" on the inner spawner too, not at the spawner's root.
  EXPECT_EQ(kinds(e, "Level3/Spawn").target.get(), e.find("Level3/Finish"));
  // The spawner's own "./" still starts at the spawner.
  EXPECT_EQ(kinds(e, "Level3/Spawn").targets[0].get(), e.find("Level3/Spawn"));
  // A plain TestSpawner has 1 here, as Left shows above, so the 2 comes from the level around it.
  EXPECT_EQ(e.find("Level3/Spawn/SpawnPos/Marker")->get_component<TestTarget>()->count, 2);
  // The instance's own children and components come after the prefab's.
  ASSERT_EQ(e.find("Level3")->child_count(), 3u);
  // The prefab brings two children, at indexes 0 and 1, so the added one is at 2.
  EXPECT_EQ(e.find("Level3")->child(2)->name, "Extra");
  ASSERT_EQ(e.find("Level3")->components().size(), 2u);
  EXPECT_EQ(e.find("Level3")->get_component<TestTarget>()->label, "appended");
}

TEST(Prefabs, SetCanOverrideObjectFieldsInside) {
  Engine e;
  build_text(e, R"({"objects": [
    {"prefab": "TestSpawner", "name": "S", "active": false, "set": {"SpawnPos": {"active": false, "tag": "Spawn"}}}
  ]})");
  // A field beside "prefab" applies to the instance's root and "set" reaches the objects inside.
  // Both objects are inactive, and find must still return them.
  EXPECT_FALSE(e.find("S")->active_self());
  EXPECT_FALSE(e.find("S/SpawnPos")->active_self());
  EXPECT_EQ(e.find("S/SpawnPos")->tag, "Spawn");
}

// The json_path is counted from the top of the file named by file_suffix, so a fault inside a
// prefab has a path without /objects/0.
struct PrefabErrorCase {
  const char* kind;
  std::string scene;
  std::string file_suffix;
  std::string json_path;
  std::string expected;
};

TEST(Prefabs, ErrorsPointAtTheFileAndPlaceTheyAreIn) {
  std::string deep = R"({"name": "D"})";
  // Seventy wraps give 71 objects, one inside the other. With the scene around them the text nests
  // 143 levels of JSON, below the reader's limit of 256, so the limit on object levels is the one
  // that is hit.
  for (int i = 0; i < 70; ++i) deep = R"({"name": "D", "children": [)" + deep + "]}";
  // Paths follow JSON Pointer: the slash inside the key "SpawnPos/Nope" is written ~1, and the
  // empty key for the instance's root leaves two slashes in a row. The cycle is reported in
  // TestCycleB, where TestCycleA is named for the second time.
  const PrefabErrorCase cases[] = {
      {"bad value inside a prefab", R"({"objects": [{"prefab": "TestBroken"}]})", "prefabs/TestBroken.json",
       "/children/0/components/0/count", "expected an integer, found \"many\""},
      {"cycle", R"({"objects": [{"name": "Top", "children": [{"prefab": "TestCycleA"}]}]})", "prefabs/TestCycleB.json",
       "/children/0/prefab", "prefab cycle: TestCycleA -> TestCycleB -> TestCycleA"},
      {"missing prefab", R"({"objects": [{"prefab": "NoSuchThing"}]})", "scenes/Test.json", "/objects/0/prefab",
       "no prefab \"NoSuchThing\""},
      {"prefab name leaving prefabs/", R"({"objects": [{"prefab": "../config"}]})", "scenes/Test.json",
       "/objects/0/prefab", "expected a prefab name"},
      {"set path missing", R"({"objects": [{"prefab": "TestSpawner", "set": {"SpawnPos/Nope": {"active": false}}}]})",
       "scenes/Test.json", "/objects/0/set/SpawnPos~1Nope", "no object at \"SpawnPos/Nope\" in this prefab instance"},
      {"set on a missing component",
       R"({"objects": [{"prefab": "TestSpawner", "set": {"SpawnPos": {"TestTarget.count": 1}}}]})", "scenes/Test.json",
       "/objects/0/set/SpawnPos/TestTarget.count", "has no TestTarget"},
      {"set of an unknown field",
       R"({"objects": [{"prefab": "TestSpawner", "set": {"": {"TestFieldKinds.nope": 1}}}]})", "scenes/Test.json",
       "/objects/0/set//TestFieldKinds.nope", "unknown field \"nope\" of TestFieldKinds"},
      {"set without prefab", R"({"objects": [{"name": "A", "set": {}}]})", "scenes/Test.json", "/objects/0/set",
       "this object has no \"prefab\""},
      {"nesting too deep", R"({"objects": [)" + deep + "]}", "scenes/Test.json",
       "/objects/0" +
           [] {
             std::string p;
             // The top object is the first level, so 64 steps down lead to the 65th, the first one
             // over the limit.
             for (int i = 0; i < 64; ++i) p += "/children/0";
             return p;
           }(),
       "nested deeper than 64 levels"},
  };
  for (const PrefabErrorCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Engine e;
    try {
      build_text(e, c.scene);
      ADD_FAILURE() << "no error";
    } catch (const LoadError& err) {
      EXPECT_THAT(err.file, EndsWith(c.file_suffix));
      EXPECT_EQ(err.json_path, c.json_path);
      // The message itself must carry the file and the path, not just the fields of the error.
      EXPECT_THAT(err.what(), HasSubstr(c.file_suffix + ": " + c.json_path + ": "));
      EXPECT_THAT(err.what(), HasSubstr(c.expected));
    }
  }
}

}  // namespace
}  // namespace nl::test
