// The road strip: its edges keep the road's width through bends, and a car
// drives a bend on it with nothing else under it, and the wheel rays' lookup
// of its triangles finds what Bullet's own tree of them finds.
#include <cmath>
#include <memory>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/physics/road_strip.hpp"
#include "platform/physics/road_strip_collider.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace nl::test {
namespace {

/// A straight 40 m, then a quarter circle of radius `r` to the right, then 60 m straight on.
std::vector<glm::vec3> bend_road(float r) {
  std::vector<glm::vec3> pts;
  for (float z = -10; z <= 40; z += 10) pts.push_back({0, 0, z});
  for (int k = 1; k <= 18; ++k) {
    const float a = static_cast<float>(k) / 18 * 1.5707963f;
    pts.push_back({r - r * std::cos(a), 0, 40 + r * std::sin(a)});
  }
  for (float x = 10; x <= 60; x += 10) pts.push_back({r + x, 0, 40 + r});
  return pts;
}

float distance_to_polyline(const std::vector<glm::vec3>& pts, glm::vec3 p) {
  float best = INFINITY;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const glm::vec3 seg = pts[i] - pts[i - 1];
    const float t = std::clamp(glm::dot(p - pts[i - 1], seg) / glm::dot(seg, seg), 0.0f, 1.0f);
    best = std::min(best, glm::distance(p, pts[i - 1] + seg * t));
  }
  return best;
}

TEST(RoadStrip, EdgesStayHalfTheWidthFromTheMiddleThroughABend) {
  const auto pts = bend_road(30);
  const StripEdges e = strip_edges(pts, 8);
  ASSERT_EQ(e.left.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(distance_to_polyline(pts, e.left[i]), 4.0f, 0.05f) << i;
    EXPECT_NEAR(distance_to_polyline(pts, e.right[i]), 4.0f, 0.05f) << i;
  }
  // Right is to the right of the way the road runs: +x while it heads +z.
  EXPECT_GT(e.right[0].x, e.left[0].x);
}

TEST(RoadStrip, RepeatedOrSinglePointsGiveNoStrip) {
  EXPECT_TRUE(strip_edges({}, 8).left.empty());
  EXPECT_TRUE(strip_edges({{1, 0, 1}, {1, 0, 1}}, 8).left.empty());
  EXPECT_EQ(strip_edges({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}}, 8).left.size(), 2u);
}

struct StripWorld {
  Engine engine;
  std::unique_ptr<physics::BulletWorld> world = physics::attach_bullet_world(engine);
  SceneObject& road = engine.create_object("Road");

  explicit StripWorld(std::vector<glm::vec3> pts) {
    auto& strip = road.add_component<RoadStripCollider>();
    strip.points = std::move(pts);
    strip.width = 8;
  }
  SceneObject& car(glm::vec3 at) {
    SceneObject& c = engine.create_object("Car");
    c.transform.local_position = at;
    auto& v = c.add_component<VehicleController>();
    v.accepts_control = true;
    c.add_component<RigidBody>().mass = 1200;
    return c;
  }
};

TEST(RoadStrip, ACarDrivesABendOnTheStripAloneAndFallsBesideIt) {
  const auto pts = bend_road(40);
  StripWorld w(pts);
  SceneObject& car = w.car({0, 0.2f, 0});
  auto& ai = car.add_component<AIDriver>();
  ai.points = pts;
  ai.target_speed = 70;
  SceneObject& beside = w.car({20, 0.2f, 0});
  float lowest = INFINITY, farthest_off = 0;
  // Long enough to get round and on down the straight, not to its end.
  for (int f = 0; f < 570; ++f) {
    w.engine.run_frame();
    lowest = std::min(lowest, car.world_position().y);
    farthest_off = std::max(farthest_off, distance_to_polyline(pts, car.world_position()));
  }
  EXPECT_GT(lowest, -0.5f) << "fell through the road";
  EXPECT_LT(farthest_off, 4.0f) << "left the road in the bend";
  EXPECT_GT(car.world_position().x, 60.0f) << "did not get round the bend";
  EXPECT_LT(beside.world_position().y, -5.0f) << "something but the strip held the car";
}

/// The nearest hit a ray finds among the triangles it is handed.
struct NearestTriangle final : btTriangleRaycastCallback {
  btVector3 normal{0, 0, 0};
  bool hit = false;
  NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
  btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
    hit = true;
    normal = n;
    return fraction;
  }
};

TEST(RoadStrip, WheelRayLookupFindsWhatTheMeshTreeFinds) {
  // A bend that climbs, so no two triangles share a plane; placed off the origin and turned.
  auto pts = bend_road(25);
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i].y = 0.05f * static_cast<float>(i * i % 7);
  RoadStripCollider c;
  c.points = pts;
  c.width = 8;
  const auto shape = physics::road_strip_shape(c, {3, 0.5f, -2}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
  ASSERT_TRUE(shape);
  auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(shape.get());
  ASSERT_NE(mesh, nullptr);

  int hits = 0, misses = 0;
  auto compare = [&](btVector3 from, btVector3 to) {
    NearestTriangle tree(from, to), grid(from, to);
    mesh->performRaycast(&tree, from, to);
    ASSERT_TRUE(physics::strip_raycast(*shape, grid));
    ASSERT_EQ(grid.hit, tree.hit) << from.x() << " " << from.z();
    EXPECT_EQ(grid.m_hitFraction, tree.m_hitFraction) << from.x() << " " << from.z();
    EXPECT_TRUE(grid.normal == tree.normal) << from.x() << " " << from.z();
    (tree.hit ? hits : misses)++;
  };
  // Short wheel rays, straight down and leaning, across the strip and past its edges,
  // through its corners (the path's points) too.
  for (float x = -15; x <= 80; x += 0.53f)
    for (float z = -20; z <= 80; z += 0.61f) {
      compare(btVector3(x, 1.2f, z), btVector3(x, -1.5f, z));
      compare(btVector3(x, 1.2f, z), btVector3(x + 0.3f, -1.5f, z - 0.2f));
    }
  for (const glm::vec3& p : strip_edges(pts, 8).left) compare(btVector3(p.x, 2, p.z), btVector3(p.x, -1, p.z));
  // A long ray across the whole road (not a wheel ray) goes to the tree itself.
  compare(btVector3(-15, 0.3f, -20), btVector3(80, 0.3f, 80));
  EXPECT_GT(hits, 1000);
  EXPECT_GT(misses, 1000);

  // Any other shape is left to Bullet.
  btBoxShape box(btVector3(1, 1, 1));
  NearestTriangle cb(btVector3(0, 2, 0), btVector3(0, -2, 0));
  EXPECT_FALSE(physics::strip_raycast(box, cb));
}

}  // namespace
}  // namespace nl::test
