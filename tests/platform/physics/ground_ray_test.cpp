// The ground's ray test gives the very hits Bullet's own triangles of the plane give.
#include <random>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "platform/physics/ground_ray.hpp"

namespace nl::test {
namespace {

// Bullet's base class calls reportHit only for a hit nearer than m_hitFraction, then stores the
// returned value there. Returning the fraction unchanged thus leaves the nearest hit.
struct Nearest final : btTriangleRaycastCallback {
  bool hit = false;
  btVector3 normal{0, 0, 0};
  Nearest(const btVector3& from, const btVector3& to, btScalar best) : btTriangleRaycastCallback(from, to) {
    // The base starts at 1, the whole ray; a lower value stands for something already hit nearer.
    m_hitFraction = best;
  }
  btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
    hit = true;
    normal = n;
    return fraction;
  }
};

TEST(GroundRay, HitsWhatThePlanesOwnTrianglesHit) {
  const btStaticPlaneShape ground(btVector3(0, 1, 0), 0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(-500, 500), up(-2, 2), lean(-1, 1), best(0, 1);
  int hits = 0, misses = 0;
  for (int i = 0; i < 20000; ++i) {
    // Mostly wheel rays (short, near the ground, mostly down); some long and slanted ones.
    const btVector3 from(across(rng), up(rng), across(rng));
    const float reach = i % 5 == 0 ? 200.0f : 1.0f;
    const btVector3 to = from + btVector3(lean(rng), -1.5f + up(rng), lean(rng)) * reach;
    // A ray from y = 1 to y = -0.5 meets the ground at 1 / 1.5 = 0.67, so with 0.5 already found
    // neither side may report it.
    const btScalar so_far = i % 3 == 0 ? best(rng) : btScalar(1);
    Nearest bullet(from, to, so_far), ours(from, to, so_far);
    // The plane builds its triangles from the bounds it is given, so these span the whole ray.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    ground.processAllTriangles(&bullet, lo, hi);
    // True means the shape was handled, not that it was hit: misses must return it too.
    ASSERT_TRUE(physics::ground_raycast(ground, ours));
    ASSERT_EQ(ours.hit, bullet.hit) << i;
    EXPECT_EQ(ours.m_hitFraction, bullet.m_hitFraction) << i;
    EXPECT_TRUE(ours.normal == bullet.normal) << i;
    (bullet.hit ? hits : misses)++;
  }
  EXPECT_GT(hits, 2000);
  EXPECT_GT(misses, 2000);
}

TEST(GroundRay, LeavesOtherPlanesAndShapesToBullet) {
  Nearest ray(btVector3(0, 1, 0), btVector3(0, -1, 0), 1);
  EXPECT_FALSE(physics::ground_raycast(btStaticPlaneShape(btVector3(0, 1, 0), 0.5f), ray));
  EXPECT_FALSE(physics::ground_raycast(btStaticPlaneShape(btVector3(1, 0, 0), 0), ray));
  EXPECT_FALSE(physics::ground_raycast(btBoxShape(btVector3(1, 1, 1)), ray));
  // The plane below is the one accepted in the test above; only this flag gets it refused.
  ray.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  EXPECT_FALSE(physics::ground_raycast(btStaticPlaneShape(btVector3(0, 1, 0), 0), ray));
  EXPECT_FALSE(ray.hit);
}

}  // namespace
}  // namespace nl::test
