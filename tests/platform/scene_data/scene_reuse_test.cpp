// A scene read once is built again from what was read: every build gets
// objects of its own, and an edited scene or prefab file is read afresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/temp_content.hpp"
#include "platform/scene_data/test_types.hpp"

namespace nl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Markers of equal length, so an edit keeps the file's size.
constexpr const char* kScene = R"({"objects": [
  {"prefab": "Spawner", "name": "Left"},
  {"prefab": "Spawner", "name": "Right", "set": {"SpawnPos": {"TestTarget.count": 7}}},
  {"name": "Watcher", "components": [
    {"type": "TestFieldKinds", "label": "AAAA", "target": {"ref": "Right/SpawnPos"},
     "other": {"ref": "Left/SpawnPos"}}]}
]})";
// "./SpawnPos" is resolved from the object that holds it, so each instance of the prefab points at
// its own child. Left keeps the child's count of 1, while Right's "set" replaces it with 7.
constexpr const char* kPrefab = R"({"name": "Spawner",
  "components": [{"type": "TestFieldKinds", "label": "PPPP", "target": {"ref": "./SpawnPos"}}],
  "children": [{"name": "SpawnPos", "components": [{"type": "TestTarget", "count": 1}]}]})";

// A root whose one scene, "Play", uses the prefab twice.
TempContent play_content() {
  return TempContent({{"scenes/build_list.json", R"([{"name": "Play", "file": "scenes/Play.json"}])"},
                      {"scenes/Play.json", kScene},
                      {"prefabs/Spawner.json", kPrefab}});
}

// Throws instead of returning null because callers use the result at once; the test framework
// reports the exception as a failure. The reference is to an object of the current load, so look
// it up again after each load_scene_now.
TestFieldKinds& kinds(Engine& e, const char* path) {
  SceneObject* o = e.find(path);
  if (!o || !o->get_component<TestFieldKinds>()) throw std::runtime_error(std::string("no TestFieldKinds at ") + path);
  return *o->get_component<TestFieldKinds>();
}

// Every reference of the scene points at this engine's objects of this load.
void expect_bound_to_itself(Engine& e) {
  SCOPED_TRACE("objects of one build");
  // The three roots are Left, Right and Watcher; the SpawnPos objects are children. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(e.roots().size(), 3u);
  EXPECT_EQ(kinds(e, "Left").target.get(), e.find("Left/SpawnPos"));
  EXPECT_EQ(kinds(e, "Right").target.get(), e.find("Right/SpawnPos"));
  EXPECT_EQ(kinds(e, "Watcher").target.get(), e.find("Right/SpawnPos"));
  // other is a Ref<TestTarget>, so the same kind of path binds to the component on the named
  // object instead of the object itself.
  EXPECT_EQ(kinds(e, "Watcher").other.get(), e.find("Left/SpawnPos")->get_component<TestTarget>());
  // 1 against 7 shows that Right's override stays with that instance and does not leak into the
  // prefab data both are built from.
  EXPECT_EQ(e.find("Left/SpawnPos")->get_component<TestTarget>()->count, 1);
  EXPECT_EQ(e.find("Right/SpawnPos")->get_component<TestTarget>()->count, 7);
}

class Engines : public ::testing::Test {
 protected:
  // The returned reference lasts until the next call, which destroys the engine behind it. The
  // content is passed in, so one Content can serve several engines in turn.
  Engine& fresh_engine(const Content& content) {
    engines_.clear();  // one engine at a time: a new one resets the run's statics
    engines_.push_back(std::make_unique<Engine>());
    Engine& e = *engines_.back();
    e.scenes().set_build_list(content.build_list());
    e.scenes().set_builder(content.builder());
    return e;
  }

 private:
  std::vector<std::unique_ptr<Engine>> engines_;
};

TEST_F(Engines, EveryBuildOfAScenePointsAtItsOwnObjects) {
  TempContent t = play_content();
  Content content = Content::open(t.root());
  content.check_all_scenes();  // as at start-up, before the run's own loads

  Engine& e = fresh_engine(content);
  e.load_scene_now(0);
  expect_bound_to_itself(e);
  e.load_scene_now(0);
  expect_bound_to_itself(e);
  // Five is Left, Right, their two SpawnPos children and Watcher; ten would mean the first load
  // was still alive.
  EXPECT_EQ(e.live_object_count(), 5u) << "the first load's objects are gone";

  Engine& other = fresh_engine(content);
  other.load_scene_now(0);
  expect_bound_to_itself(other);
}

struct Edit {
  const char* what;
  std::string rel, from, to;
  const char* left_label;     // TestFieldKinds.label of Left after the edit
  const char* watcher_label;  // and of Watcher
};

TEST_F(Engines, AnEditedFileIsReadAgainEvenAtTheSameSize) {
  // The scene edit must change only Watcher's label, from AAAA to BBBB, and the prefab edit only
  // Left's, from PPPP to QQQQ. The unchanged label in each row shows that the other file's data
  // still comes through.
  const Edit edits[] = {
      {"scene", "scenes/Play.json", "AAAA", "BBBB", "PPPP", "BBBB"},
      {"prefab", "prefabs/Spawner.json", "PPPP", "QQQQ", "QQQQ", "AAAA"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    TempContent t = play_content();
    Content content = Content::open(t.root());
    content.check_all_scenes();
    Engine& e = fresh_engine(content);
    e.load_scene_now(0);
    // Pins the old text to the first load, so a new label further down can only come from the
    // edit.
    EXPECT_EQ(kinds(e, "Watcher").label, "AAAA");

    std::string text = edit.rel == "scenes/Play.json" ? kScene : kPrefab;
    // Both markers have four characters, so the file size cannot give the change away. A marker
    // missing from the text would make replace throw std::out_of_range.
    text.replace(text.find(edit.from), 4, edit.to);
    t.write(edit.rel, text);
    // The same Content and engine are used without reopening, so the load itself has to notice the
    // edit.
    e.load_scene_now(0);
    EXPECT_EQ(kinds(e, "Left").label, edit.left_label);
    EXPECT_EQ(kinds(e, "Watcher").label, edit.watcher_label);
    expect_bound_to_itself(e);
  }
}

struct Break {
  const char* what;
  std::string rel, from, to;  // from "": the file is removed
  const char* error;
};

TEST_F(Engines, AFileBrokenAfterALoadIsReportedAndItsRepairRead) {
  // The indexes in the first error count from 0: /objects/2 is the third object, Watcher, and
  // /components/0 its only component. The second row strips the quotes from PPPP, which leaves a
  // bare word that is not JSON.
  const Break breaks[] = {
      {"dangling reference in the scene", "scenes/Play.json", "Right/SpawnPos", "Right/SpawnPoz",
       "Play.json: /objects/2/components/0/target: TestFieldKinds.target: no object at \"Right/SpawnPoz\""},
      {"bad JSON in the prefab", "prefabs/Spawner.json", "\"PPPP\"", "PPPP",
       "Spawner.json: /components/0/label: invalid JSON"},
      {"prefab file gone", "prefabs/Spawner.json", "", "", "no prefab \"Spawner\""},
  };
  for (const Break& edit : breaks) {
    SCOPED_TRACE(edit.what);
    TempContent t = play_content();
    Content content = Content::open(t.root());
    content.check_all_scenes();

    const std::string original = edit.rel == "scenes/Play.json" ? kScene : kPrefab;
    if (edit.from.empty()) {
      fs::remove(t.root() / edit.rel);
    } else {
      std::string text = original;
      text.replace(text.find(edit.from), edit.from.size(), edit.to);
      t.write(edit.rel, text);
    }
    try {
      content.check_all_scenes();
      // Reached only when the check does not throw. An exception other than LoadError is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_THAT(e.what(), HasSubstr(edit.error));
    }

    // For the removed prefab this creates the file again. The check must then pass on the same
    // Content, so an earlier error may not stick to it.
    t.write(edit.rel, original);
    EXPECT_NO_THROW(content.check_all_scenes());
    Engine& e = fresh_engine(content);
    e.load_scene_now(0);
    expect_bound_to_itself(e);
  }
}

}  // namespace
}  // namespace nl::test
