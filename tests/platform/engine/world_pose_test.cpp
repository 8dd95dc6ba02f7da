// World poses of nested objects: composed parent first (translate, rotate,
// scale), and current again the moment any transform up the chain changes,
// however often they were read before.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"

namespace nl::test {
namespace {

void expect_near(glm::vec3 got, glm::vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// A parent at (10,0,0), turned 90° about y (its +x points to world -z),
// stretched twice along its own x.
struct Nest {
  Engine engine;
  SceneObject& parent = engine.create_object("Parent");
  SceneObject& child = engine.create_object("Child", &parent);
  SceneObject& grandchild = engine.create_object("Grandchild", &child);
  Nest() {
    parent.transform.local_position = {10, 0, 0};
    parent.transform.set_local_euler_degrees({0, 90, 0});
    parent.transform.local_scale = {2, 1, 1};
    child.transform.local_position = {0, 0, 3};
    grandchild.transform.local_position = {1, 0, 0};
  }
};

TEST(WorldPose, NestedObjectsComposeTranslateRotateScale) {
  Nest n;
  expect_near(n.child.world_position(), {13, 0, 0});
  expect_near(n.grandchild.world_position(), {13, 0, -2});
  const glm::mat4 local = glm::scale(
      glm::translate(glm::mat4(1.0f), n.parent.transform.local_position) * glm::mat4_cast(n.parent.transform.local_rotation),
      n.parent.transform.local_scale);
  EXPECT_EQ(n.parent.transform.local_matrix(), local);
  EXPECT_EQ(n.parent.world_matrix(), local);
}

TEST(WorldPose, FollowsEveryChangeUpTheChain) {
  struct Case {
    const char* what;
    void (*change)(Nest&);
    glm::vec3 grandchild;
  };
  const Case cases[] = {
      {"parent moved", [](Nest& n) { n.parent.transform.local_position.y = 5; }, {13, 5, -2}},
      {"parent turned back", [](Nest& n) { n.parent.transform.set_local_euler_degrees({0, 0, 0}); }, {12, 0, 3}},
      {"parent rescaled", [](Nest& n) { n.parent.transform.local_scale = {1, 1, 1}; }, {13, 0, -1}},
      {"child moved", [](Nest& n) { n.child.transform.local_position = {0, 0, 0}; }, {10, 0, -2}},
      {"child moved to the top level", [](Nest& n) { n.child.set_parent(nullptr, false); }, {1, 0, 3}},
      {"grandchild moved", [](Nest& n) { n.grandchild.transform.local_position = {0, 1, 0}; }, {13, 1, 0}},
      {"parent turned in place by world rotation",
       [](Nest& n) { n.parent.set_world_rotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0))); },
       {7, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Nest n;
    expect_near(n.grandchild.world_position(), {13, 0, -2});  // read once before the change
    c.change(n);
    expect_near(n.grandchild.world_position(), c.grandchild);
    expect_near(glm::vec3(n.grandchild.world_matrix()[3]), c.grandchild);
  }
}

TEST(WorldPose, AChildUnderANewParentAtAFreedAddressUsesTheNewParent) {
  Engine engine;
  SceneObject& child = engine.create_object("Child");
  child.transform.local_position = {1, 0, 0};
  for (int round = 0; round < 4; ++round) {
    SceneObject& holder = engine.create_object("Holder");
    holder.transform.local_position = {static_cast<float>(round) * 10, 0, 0};
    child.set_parent(&holder, false);
    expect_near(child.world_position(), {round * 10.0f + 1, 0, 0});
    child.set_parent(nullptr, false);
    holder.destroy();
    engine.run_frame();  // freed: the next holder may take its place in memory
  }
}

}  // namespace
}  // namespace nl::test
