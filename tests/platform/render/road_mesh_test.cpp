// The road's drawing: the surface covers the strip the cars drive on, in the
// drawing object's frame, with its markings on top.
#include <cmath>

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

TEST(RoadMesh, VerticesAreInTheDrawingObjectsFrame) {
  const glm::mat4 to_local = glm::translate(glm::mat4(1), glm::vec3(-100, 0, 0));
  const RoadMeshData m = build_road_mesh(kBend, 8, false, to_local);
  for (const auto& v : m.surface.vertices) EXPECT_LT(v.position.x, -50.0f);
}

}  // namespace
}  // namespace nl::test
