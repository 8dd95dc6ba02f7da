// The speed a driver may hold with bends ahead.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/vehicle/bend_speed.hpp"

namespace nl::test {
namespace {

/// 100 m straight along +z, then a bend of radius `r` through 90 degrees in 5-degree steps.
std::vector<glm::vec3> road(float r) {
  std::vector<glm::vec3> pts{{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
  for (int k = 1; k <= 18; ++k) {
    const float a = static_cast<float>(k) * 5 * 3.14159265f / 180;
    pts.push_back({r - r * std::cos(a), 0, 100 + r * std::sin(a)});
  }
  return pts;
}

TEST(BendSpeed, TheRadiusOfABendComesFromItsPoints) {
  const auto pts = road(60);
  EXPECT_NEAR(bend_radius(pts, 10), 60.0f, 1.0f);
  EXPECT_TRUE(std::isinf(bend_radius(pts, 1)));  // on the straight
  EXPECT_TRUE(std::isinf(bend_radius(pts, 0)));
}

TEST(BendSpeed, TighterAndNearerBendsAllowLess) {
  BendSpeedSettings s;
  const auto wide = road(200), tight = road(50);
  // In the bend: the speed its radius holds at the sideways grip.
  EXPECT_NEAR(bend_speed_kmh(tight, 10, tight[9], s), std::sqrt(s.lateral_accel * 50) * 3.6f, 6.0f);
  // Further back there is room to brake; the tight bend still asks for less than the wide one.
  const float far_tight = bend_speed_kmh(tight, 1, {0, 0, 0}, s), near_tight = bend_speed_kmh(tight, 2, {0, 0, 80}, s);
  EXPECT_GT(far_tight, near_tight);
  EXPECT_LT(near_tight, bend_speed_kmh(wide, 2, {0, 0, 80}, s));
  // No bend at all: no limit worth the name.
  EXPECT_GT(bend_speed_kmh({{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}, 1, {0, 0, 0}, s), 500.0f);
}

}  // namespace
}  // namespace nl::test
