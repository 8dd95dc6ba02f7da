// What the scene pass may leave out without changing a pixel: the far side of
// closed shapes only (never of an open one, nor of one wound the wrong way),
// and only shapes wholly outside the camera's view or past the fog's end.
#include <algorithm>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/render/gl_program.hpp"
#include "platform/render/gl_sight.hpp"
#include "platform/render/primitive_mesh.hpp"
#include "platform/render/road_mesh.hpp"

namespace nl::test {
namespace {

MeshData shape(const char* name) {
  auto m = primitive_mesh(name);
  EXPECT_TRUE(m.has_value()) << name;
  return m ? *m : MeshData{};
}

TEST(Culling, OnlyClosedOutwardWoundShapesMayLoseTheirFarSide) {
  for (const char* closed : {"box", "sphere", "cone", "cylinder", "wheel"})
    EXPECT_TRUE(gl::closed_outward(shape(closed))) << closed;
  // A plane is seen from below as well as from above.
  EXPECT_FALSE(gl::closed_outward(shape("plane")));
  const RoadMeshData road = build_road_mesh({{0, 0, 0}, {0, 0, 20}, {5, 0, 40}}, 8, true, glm::mat4(1));
  EXPECT_FALSE(gl::closed_outward(road.surface));
  EXPECT_FALSE(gl::closed_outward(road.markings));

  MeshData turned = shape("box");  // one triangle wound against the others
  std::swap(turned.indices[1], turned.indices[2]);
  EXPECT_FALSE(gl::closed_outward(turned));
  MeshData inside_out = shape("box");  // consistently wound, but facing in
  for (std::size_t i = 0; i < inside_out.indices.size(); i += 3) std::swap(inside_out.indices[i + 1], inside_out.indices[i + 2]);
  EXPECT_FALSE(gl::closed_outward(inside_out));
  MeshData open = shape("box");  // a face missing: its inside shows
  open.indices.resize(open.indices.size() - 6);
  EXPECT_FALSE(gl::closed_outward(open));
  EXPECT_FALSE(gl::closed_outward(MeshData{}));
}

TEST(Culling, SightLeavesOutOnlyWhatCannotShow) {
  // At the origin looking down -z, 90 degrees wide and high, fog ending at 100.
  const glm::mat4 view_proj = glm::perspective(glm::radians(90.0f), 1.0f, 0.3f, 500.0f);
  const gl::Sight fogged(view_proj, {0, 0, 0}, {0, 0, -1}, true, 100, false);
  const gl::Sight clear(view_proj, {0, 0, 0}, {0, 0, -1}, false, 100, false);
  struct Case {
    const char* what;
    glm::vec3 centre;
    float radius;
    bool seen_in_fog, seen_without;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, -10}, 1, true, true},
      {"behind the eye", {0, 0, 10}, 1, false, false},
      {"behind, but reaching past the eye", {0, 0, 2}, 3, true, true},
      {"far to the left", {-50, 0, -10}, 1, false, false},
      {"left, with its edge in view", {-10.5f, 0, -10}, 1, true, true},
      {"above the view", {0, 40, -10}, 1, false, false},
      {"past the fog's end", {0, 0, -150}, 10, false, true},
      {"reaching into the fog's end", {0, 0, -105}, 10, true, true},
      // The fog goes by depth along the view: far to the side is not deeper in it.
      {"aside, farther than the fog's end but not as deep", {-80, 0, -90}, 1, true, true},
      {"past the far plane", {0, 0, -600}, 10, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fogged.sees(c.centre, c.radius), c.seen_in_fog) << c.what;
    EXPECT_EQ(clear.sees(c.centre, c.radius), c.seen_without) << c.what << " (no fog)";
  }
}

}  // namespace
}  // namespace nl::test
