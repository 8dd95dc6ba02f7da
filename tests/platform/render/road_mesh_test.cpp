// The road's drawing: the surface covers the strip the cars drive on, in the
// drawing object's frame, with its markings on top and kerbs through its bends.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/render/road_mesh.hpp"

namespace nl::test {
namespace {

const std::vector<glm::vec3> kBend{{0, 0, 0}, {0, 0, 20}, {3, 0, 38}, {10, 0, 54}, {22, 0, 66}, {40, 0, 72}};

TEST(RoadMesh, TheSurfaceSpansTheWidthAndTheMarkingsLieOnIt) {
  const RoadMeshData m = build_road_mesh(kBend, 8, true, glm::mat4(1));
  ASSERT_EQ(m.surface.indices.size(), (kBend.size() - 1) * 6);
  for (std::size_t i = 0; i + 1 < m.surface.vertices.size(); i += 4) {
    const auto& v = m.surface.vertices;
    EXPECT_NEAR(glm::distance(v[i].position, v[i + 1].position), 8.0f, 0.5f);  // across the road
    EXPECT_FLOAT_EQ(v[i].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(v[i + 1].uv.x, 1.0f);
  }
  ASSERT_FALSE(m.markings.vertices.empty());
  for (const auto& v : m.markings.vertices) EXPECT_GT(v.position.y, 0.0f);
  EXPECT_TRUE(build_road_mesh(kBend, 8, false, glm::mat4(1)).markings.vertices.empty());
}

TEST(RoadMesh, KerbsLieBesideBothEdgesOfTheBendsOnly) {
  // A straight run, then the bend of kBend shifted to its end.
  std::vector<glm::vec3> road{{0, 0, -100}, {0, 0, -60}, {0, 0, -20}};
  for (const glm::vec3& p : kBend) road.push_back(p);
  const RoadMeshData m = build_road_mesh(road, 8, false, glm::mat4(1), true);
  ASSERT_FALSE(m.kerbs.vertices.empty());
  for (const auto& v : m.kerbs.vertices) {
    EXPECT_GT(v.position.z, -60.5f) << "a kerb on the straight";
    EXPECT_GT(v.position.y, 0.0f);
    // Outside the surface: no nearer to the centre line than its half width.
    float nearest = 1e9f;
    for (std::size_t i = 1; i < road.size(); ++i) {
      const glm::vec3 a = road[i - 1], b = road[i];
      const float t = glm::clamp(glm::dot(v.position - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
      nearest = std::min(nearest, glm::distance(glm::vec3(v.position.x, 0, v.position.z), a + (b - a) * t));
    }
    EXPECT_GT(nearest, 3.9f);
    EXPECT_LT(nearest, 5.0f);
  }
  EXPECT_TRUE(build_road_mesh(road, 8, false, glm::mat4(1), false).kerbs.vertices.empty());
}

TEST(RoadMesh, VerticesAreInTheDrawingObjectsFrame) {
  const glm::mat4 to_local = glm::translate(glm::mat4(1), glm::vec3(-100, 0, 0));
  const RoadMeshData m = build_road_mesh(kBend, 8, false, to_local);
  for (const auto& v : m.surface.vertices) EXPECT_LT(v.position.x, -50.0f);
}

}  // namespace
}  // namespace nl::test
