#include "platform/render/vehicle_meshes.hpp"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace nl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCornerSteps = 3;  // points per rounded corner, less one
constexpr int kPerCorner = kCornerSteps + 1;

using Ring = std::vector<glm::vec3>;

/// A rounded rectangle's outline: four corner arcs, from the (+,+) corner on
/// around; the straight sides lie between the last point of one corner and
/// the first of the next.
std::vector<glm::vec2> rounded_rect(glm::vec2 lo, glm::vec2 hi, float r) {
  std::vector<glm::vec2> pts;
  const glm::vec2 centres[4] = {{hi.x - r, hi.y - r}, {lo.x + r, hi.y - r}, {lo.x + r, lo.y + r}, {hi.x - r, lo.y + r}};
  for (int c = 0; c < 4; ++c)
    for (int s = 0; s <= kCornerSteps; ++s) {
      const float a = (static_cast<float>(c) + static_cast<float>(s) / kCornerSteps) * kPi * 0.5f;
      pts.push_back(centres[c] + r * glm::vec2(std::cos(a), std::sin(a)));
    }
  return pts;
}

/// Whether the edge from point i to i + 1 of a rounded rectangle is a straight side.
bool straight_side(std::size_t i) { return i % kPerCorner == kCornerSteps; }

/// Adds one triangle wound counter-clockwise seen from outside, `inside`
/// being a point within the (star-shaped) part.
void triangle(MeshData& m, unsigned a, unsigned b, unsigned c, glm::vec3 inside) {
  const glm::vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
  const glm::vec3 n = glm::cross(pb - pa, pc - pa);
  const bool outward = glm::dot(n, (pa + pb + pc) / 3.0f - inside) >= 0;
  m.indices.push_back(a);
  m.indices.push_back(outward ? b : c);
  m.indices.push_back(outward ? c : b);
}

/// Skins consecutive rings (each a closed loop of the same count) with
/// smoothly shaded quads, and closes the first and last with flat caps.
void loft(MeshData& m, const std::vector<Ring>& rings, glm::vec3 inside) {
  const std::size_t n = rings.front().size();
  const auto base = static_cast<unsigned>(m.vertices.size());
  for (std::size_t r = 0; r < rings.size(); ++r)
    for (std::size_t i = 0; i < n; ++i)
      m.vertices.push_back({rings[r][i], glm::vec3(0), {static_cast<float>(i) / static_cast<float>(n),
                                                        static_cast<float>(r) / static_cast<float>(rings.size() - 1)}});
  auto at = [&](std::size_t r, std::size_t i) { return base + static_cast<unsigned>(r * n + i % n); };
  const std::size_t first_index = m.indices.size();
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (std::size_t i = 0; i < n; ++i) {
      triangle(m, at(r, i), at(r, i + 1), at(r + 1, i + 1), inside);
      triangle(m, at(r, i), at(r + 1, i + 1), at(r + 1, i), inside);
    }
  // Smooth shading: each vertex takes the sum of its faces' normals.
  for (std::size_t k = first_index; k < m.indices.size(); k += 3) {
    MeshVertex &a = m.vertices[m.indices[k]], &b = m.vertices[m.indices[k + 1]], &c = m.vertices[m.indices[k + 2]];
    const glm::vec3 fn = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += fn;
    b.normal += fn;
    c.normal += fn;
  }
  for (std::size_t v = base; v < m.vertices.size(); ++v) {
    const float len = glm::length(m.vertices[v].normal);
    m.vertices[v].normal = len > 0 ? m.vertices[v].normal / len : glm::vec3(0, 1, 0);
  }
  for (const Ring* ring : {&rings.front(), &rings.back()}) {
    glm::vec3 mid(0);
    for (const glm::vec3& p : *ring) mid += p;
    mid /= static_cast<float>(n);
    const glm::vec3 normal = glm::normalize(glm::cross((*ring)[1] - (*ring)[0], (*ring)[n / 2] - (*ring)[0]));
    const glm::vec3 out = glm::dot(normal, mid - inside) >= 0 ? normal : -normal;
    const auto centre = static_cast<unsigned>(m.vertices.size());
    m.vertices.push_back({mid, out, {0.5f, 0.5f}});
    for (const glm::vec3& p : *ring) m.vertices.push_back({p, out, {0.5f, 0.5f}});
    for (unsigned i = 0; i < n; ++i)
      triangle(m, centre, centre + 1 + i, centre + 1 + (i + 1) % static_cast<unsigned>(n), inside);
  }
}

// A body slice across the car at z: its half width, bottom, top and corner radius.
struct BodySlice {
  float z, half_width, bottom, top, radius;
};

MeshData car_body() {
  // Tail, flanks, bonnet sloping down to a rounded nose (+z is the front).
  const BodySlice slices[] = {
      {-0.5f, 0.44f, -0.40f, 0.34f, 0.16f}, {-0.46f, 0.49f, -0.48f, 0.47f, 0.2f}, {-0.36f, 0.5f, -0.5f, 0.5f, 0.22f},
      {0.22f, 0.5f, -0.5f, 0.5f, 0.22f},    {0.38f, 0.5f, -0.5f, 0.36f, 0.2f},    {0.47f, 0.47f, -0.48f, 0.2f, 0.18f},
      {0.5f, 0.42f, -0.4f, 0.08f, 0.14f},
  };
  std::vector<Ring> rings;
  for (const BodySlice& s : slices) {
    Ring ring;
    for (glm::vec2 p : rounded_rect({-s.half_width, s.bottom}, {s.half_width, s.top}, s.radius)) ring.push_back({p.x, p.y, s.z});
    rings.push_back(ring);
  }
  MeshData m;
  loft(m, rings, {0, 0, 0});
  return m;
}

// A cabin slice at height y: its half width, rear and front ends and corner radius.
struct CabinSlice {
  float y, half_width, rear, front, radius;
};

// From the body's top to the roof: the glass rakes in at front and back.
constexpr CabinSlice kCabin[] = {
    {-0.5f, 0.5f, -0.5f, 0.5f, 0.14f},
    {0.38f, 0.43f, -0.36f, 0.24f, 0.12f},
    {0.5f, 0.39f, -0.31f, 0.19f, 0.1f},
};

Ring cabin_ring(const CabinSlice& s, float grow = 0) {
  Ring ring;
  for (glm::vec2 p : rounded_rect({-s.half_width - grow, s.rear - grow}, {s.half_width + grow, s.front + grow}, s.radius))
    ring.push_back({p.x, s.y, p.y});
  return ring;
}

MeshData car_cabin() {
  std::vector<Ring> rings;
  for (const CabinSlice& s : kCabin) rings.push_back(cabin_ring(s));
  MeshData m;
  loft(m, rings, {0, 0, 0});
  return m;
}

CabinSlice between(const CabinSlice& a, const CabinSlice& b, float y) {
  const float t = (y - a.y) / (b.y - a.y);
  auto mix = [t](float u, float v) { return u + (v - u) * t; };
  return {y, mix(a.half_width, b.half_width), mix(a.rear, b.rear), mix(a.front, b.front), mix(a.radius, b.radius)};
}

MeshData car_windows() {
  // A band of the cabin's sides from the waist to just under the roof, set a
  // hair proud of the paint so the two never fight over a pixel.
  constexpr float kGrow = 0.012f;
  const Ring low = cabin_ring(between(kCabin[0], kCabin[1], -0.22f), kGrow);
  const Ring high = cabin_ring(between(kCabin[0], kCabin[1], 0.3f), kGrow);
  MeshData m;
  for (std::size_t i = 0; i < low.size(); ++i) {
    if (!straight_side(i)) continue;  // the corners are the pillars
    const std::size_t j = (i + 1) % low.size();
    const glm::vec3 a = low[i], b = low[j], c = high[j], d = high[i];
    const glm::vec3 n = glm::normalize(glm::cross(b - a, d - a));
    const auto base = static_cast<unsigned>(m.vertices.size());
    for (const glm::vec3& p : {a, b, c, d}) m.vertices.push_back({p, n, {0, 0}});
    triangle(m, base, base + 1, base + 2, {0, 0, 0});
    triangle(m, base, base + 2, base + 3, {0, 0, 0});
  }
  // Face normals outward (the winding followed the outside).
  for (std::size_t k = 0; k < m.indices.size(); k += 3) {
    MeshVertex &a = m.vertices[m.indices[k]], &b = m.vertices[m.indices[k + 1]], &c = m.vertices[m.indices[k + 2]];
    const glm::vec3 n = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
    a.normal = b.normal = c.normal = n;
  }
  return m;
}

/// A box of `size` turned by `turn` about its centre at `at`, flat shaded.
void add_box(MeshData& m, glm::vec3 at, glm::vec3 size, const glm::mat3& turn) {
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float side : {-1.0f, 1.0f}) {
      const glm::vec3 n = axes[a] * side, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const float hn = h[a], hu = h[(a + 1) % 3], hv = h[(a + 2) % 3];
      const auto base = static_cast<unsigned>(m.vertices.size());
      for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
        m.vertices.push_back({at + turn * (n * hn + u * (c.x * hu) + v * (c.y * hv)), turn * n, {0, 0}});
      triangle(m, base, base + 1, base + 2, at);
      triangle(m, base, base + 2, base + 3, at);
    }
}

glm::mat3 about_x(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, c, s), glm::vec3(0, -s, c));
}

MeshData wheel_hub() {
  // A wheel is 1 m across its face in its own space, turning about x; the
  // spokes stand a little out of both faces, so its turning shows from either side.
  MeshData m;
  add_box(m, {0, 0, 0}, {1.06f, 0.2f, 0.2f}, glm::mat3(1));
  for (int k = 0; k < 5; ++k) {
    const glm::mat3 turn = about_x(static_cast<float>(k) * 2 * kPi / 5);
    add_box(m, turn * glm::vec3(0, 0.2f, 0), {1.04f, 0.36f, 0.08f}, turn);
  }
  return m;
}

}  // namespace

std::optional<MeshData> vehicle_mesh(std::string_view name) {
  if (name == "car_body") return car_body();
  if (name == "car_cabin") return car_cabin();
  if (name == "car_windows") return car_windows();
  if (name == "wheel_hub") return wheel_hub();
  return std::nullopt;
}

}  // namespace nl
