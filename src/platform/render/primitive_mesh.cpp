/*
 * Builds simple shapes as indexed triangles from a name and a level of detail. The builders append
 * vertices with a position, a normal and texture coordinates, then indices counted from where that
 * part's vertices start, so several parts can share one mesh. Flat shapes are put together from
 * quads, round ones from rings whose first vertex is repeated at the end, and the wheel is a
 * cylinder turned on its side. Names not matched here go on to vehicle_mesh, whose answer is
 * returned as it is.
 */
#include "platform/render/primitive_mesh.hpp"

#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/render/vehicle_meshes.hpp"

namespace nl {
namespace {

constexpr float kPi = 3.14159265358979f;

// A parallelogram from corner o along u and v. The normal is stored as given, while the winding
// follows from u and v: the corners run counter-clockwise seen from the side that u x v points to.
// Swapping u and v turns the face over without changing its normal.
void quad(MeshData& m, glm::vec3 o, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
  const auto base = static_cast<unsigned>(m.vertices.size());
  m.vertices.push_back({o, n, {0, 0}});
  m.vertices.push_back({o + u, n, {1, 0}});
  m.vertices.push_back({o + u + v, n, {1, 1}});
  m.vertices.push_back({o + v, n, {0, 1}});
  for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// On each face u x v points outward, as x and y give +z on the first: hence the negated edges,
// which start from the opposite corner.
MeshData box(glm::vec3 size) {
  MeshData m;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
  quad(m, {-h.x, -h.y, h.z}, x, y, {0, 0, 1});
  quad(m, {h.x, -h.y, -h.z}, -x, y, {0, 0, -1});
  quad(m, {h.x, -h.y, h.z}, -z, y, {1, 0, 0});
  quad(m, {-h.x, -h.y, -h.z}, z, y, {-1, 0, 0});
  quad(m, {-h.x, h.y, h.z}, x, -z, {0, 1, 0});
  quad(m, {-h.x, -h.y, -h.z}, x, z, {0, -1, 0});
  return m;
}

// A cylinder along y, radius 0.5, from -half to +half, with caps.
MeshData cylinder(float half, int segments) {
  MeshData m;
  // One column more than there are segments: the last lies on the first but has t = 1 instead of
  // 0, so the texture does not run backwards across the seam.
  for (int i = 0; i <= segments; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(segments);
    const float a = t * 2 * kPi;
    const glm::vec3 n{std::cos(a), 0, std::sin(a)};
    m.vertices.push_back({n * 0.5f + glm::vec3(0, -half, 0), n, {t, 0}});
    m.vertices.push_back({n * 0.5f + glm::vec3(0, half, 0), n, {t, 1}});
  }
  for (int i = 0; i < segments; ++i) {
    const auto b = static_cast<unsigned>(i * 2);
    // Even vertices are at the bottom, odd ones at the top, so 0 to 3 are the corners of the first
    // panel.
    for (unsigned k : {0u, 1u, 2u, 1u, 3u, 2u}) m.indices.push_back(b + k);
  }
  // The caps need vertices of their own: their normals point along y, those of the side away from
  // the axis.
  for (float side : {-1.0f, 1.0f}) {
    const auto centre = static_cast<unsigned>(m.vertices.size());
    const glm::vec3 n{0, side, 0};
    m.vertices.push_back({{0, side * half, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i <= segments; ++i) {
      const float a = static_cast<float>(i) / static_cast<float>(segments) * 2 * kPi;
      const glm::vec2 c{std::cos(a), std::sin(a)};
      m.vertices.push_back({{c.x * 0.5f, side * half, c.y * 0.5f}, n, c * 0.5f + 0.5f});
    }
    // Counter-clockwise seen from outside, like every closed shape here, so that its far side can be left out.
    const bool top = side > 0;
    for (int i = 0; i < segments; ++i) {
      m.indices.push_back(centre);
      m.indices.push_back(centre + (top ? 2 : 1) + static_cast<unsigned>(i));
      m.indices.push_back(centre + (top ? 1 : 2) + static_cast<unsigned>(i));
    }
  }
  return m;
}

// A cone along y, base radius 0.5 at -0.5, tip at +0.5, with its base closed:
// the pines are stacks of these.
MeshData cone(int segments) {
  MeshData m;
  const float slope = 0.5f;  // radius over height, for the side's normals
  for (int i = 0; i <= segments; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(segments);
    const float a = t * 2 * kPi;
    const glm::vec3 ring{std::cos(a), 0, std::sin(a)};
    const glm::vec3 n = glm::normalize(ring + glm::vec3(0, slope, 0));
    m.vertices.push_back({ring * 0.5f + glm::vec3(0, -0.5f, 0), n, {t, 0}});
    // The tip is stored once for each column, with that column's normal, so the shading still
    // turns with the side up there.
    m.vertices.push_back({{0, 0.5f, 0}, n, {t, 1}});
  }
  for (int i = 0; i < segments; ++i) {
    const auto b = static_cast<unsigned>(i * 2);
    // One triangle for each segment is enough: a second would have two corners on the tip and no
    // area.
    for (unsigned k : {0u, 1u, 2u}) m.indices.push_back(b + k);
  }
  const auto centre = static_cast<unsigned>(m.vertices.size());
  m.vertices.push_back({{0, -0.5f, 0}, {0, -1, 0}, {0.5f, 0.5f}});
  for (int i = 0; i <= segments; ++i) {
    const float a = static_cast<float>(i) / static_cast<float>(segments) * 2 * kPi;
    const glm::vec2 c{std::cos(a), std::sin(a)};
    m.vertices.push_back({{c.x * 0.5f, -0.5f, c.y * 0.5f}, {0, -1, 0}, c * 0.5f + 0.5f});
  }
  for (int i = 0; i < segments; ++i) {
    m.indices.push_back(centre);
    m.indices.push_back(centre + 1 + static_cast<unsigned>(i));
    m.indices.push_back(centre + 2 + static_cast<unsigned>(i));
  }
  return m;
}

// Rings run from the bottom pole (v = 0) to the top one. A pole is a whole row of vertices at
// practically one point, which lets each have its own u.
MeshData sphere(int rings, int segments) {
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float phi = v * kPi;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float th = u * 2 * kPi;
      const glm::vec3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
      m.vertices.push_back({n * 0.5f, n, {u, v}});
    }
  }
  const auto row = static_cast<unsigned>(segments + 1);
  for (unsigned r = 0; r < static_cast<unsigned>(rings); ++r)
    for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
      // b is the vertex straight above a: with 24 segments a row holds 25, so a = 26 has b = 51.
      const unsigned a = r * row + s, b = a + row;
      for (unsigned k : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(k);
    }
  return m;
}

// Wheels turn about x: a cylinder on its side, 1 m across and 1 m wide
// (the vehicle's transform sizes it).
MeshData wheel() {
  MeshData m = cylinder(0.5f, 24);
  for (auto& v : m.vertices) {
    v.position = {v.position.y, v.position.x, v.position.z};
    v.normal = {v.normal.y, v.normal.x, v.normal.z};
  }
  // Swapping two axes mirrors the shape: wind it back the outward way.
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) std::swap(m.indices[t + 1], m.indices[t + 2]);
  return m;
}

}  // namespace

std::optional<MeshData> primitive_mesh(std::string_view name, int detail) {
  // Each coarser detail halves the segments of a round shape; flat ones have nothing to drop.
  const int d = detail < 0 ? 0 : detail > 2 ? 2 : detail;
  if (name == "box") return box({1, 1, 1});
  // The shifts give 24, 12 and 6 segments for details 0, 1 and 2. With a half of 1 the cylinder is
  // 2 high, twice the box.
  if (name == "cylinder") return cylinder(1.0f, 24 >> d);
  if (name == "sphere") return sphere(12 >> d, 24 >> d);
  if (name == "cone") return cone(16 >> d);
  if (name == "plane") {
    MeshData m;
    quad(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
    return m;
  }
  if (name == "wheel") return wheel();
  if (name == "road") return box({1, 0.1f, 1});
  return vehicle_mesh(name);
}

}  // namespace nl
