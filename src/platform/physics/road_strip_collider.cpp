#include "platform/physics/road_strip_collider.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/object.hpp"
#include "platform/physics/road_strip.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

std::vector<glm::vec3> RoadStripCollider::centre_line() const {
  if (const SceneObject* p = path.get()) return path_points(*p);
  return points;
}

namespace physics {
namespace {

// Bullet's mesh shape points at its triangles: the shape owns them here.
struct TrianglesHolder {
  std::unique_ptr<btTriangleMesh> triangles;
};

// Cells of the grid the wheel rays look the triangles up in, metres on a side.
constexpr btScalar kCell = 4;
// A grid of more cells than this (a road strewn far and wide) is not made.
constexpr std::int64_t kMaxCells = 1 << 22;

/// The strip's triangles by grid cell across the ground (x, z in the shape's
/// frame). A triangle is filed under every cell its box, widened a little,
/// touches: the ray test takes points a hair outside a triangle's edges too.
class TriangleGrid {
 public:
  void add(const btVector3& a, const btVector3& b, const btVector3& c) {
    tris_.push_back({a, b, c});
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    lo.setMin(c);
    hi.setMax(b);
    hi.setMax(c);
    const btScalar pad = btScalar(1e-3) + btScalar(2e-4) * (hi - lo).length();
    const btVector3 margin(pad, pad, pad);
    boxes_.push_back({lo - margin, hi + margin});
  }
  /// Files the triangles added, once they all are.
  void file() {
    if (boxes_.empty()) return;
    btVector3 lo = boxes_[0].lo, hi = boxes_[0].hi;
    for (const Box& b : boxes_) {
      lo.setMin(b.lo);
      hi.setMax(b.hi);
    }
    origin_x_ = lo.x();
    origin_z_ = lo.z();
    const std::int64_t nx = static_cast<std::int64_t>((hi.x() - lo.x()) / kCell) + 1;
    const std::int64_t nz = static_cast<std::int64_t>((hi.z() - lo.z()) / kCell) + 1;
    if (nx * nz > kMaxCells) return;  // no grid: the shape's tree takes every ray
    nx_ = static_cast<int>(nx);
    nz_ = static_cast<int>(nz);
    start_.assign(static_cast<std::size_t>(nx * nz) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int> fill(start_.begin(), start_.end() - 1);
      for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const int x0 = std::max(cell_x(boxes_[i].lo.x()), 0), x1 = std::min(cell_x(boxes_[i].hi.x()), nx_ - 1);
        const int z0 = std::max(cell_z(boxes_[i].lo.z()), 0), z1 = std::min(cell_z(boxes_[i].hi.z()), nz_ - 1);
        for (int x = x0; x <= x1; ++x)
          for (int z = z0; z <= z1; ++z) {
            const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(z);
            if (pass == 0) ++start_[k + 1];
            else filed_[static_cast<std::size_t>(fill[k]++)] = static_cast<int>(i);
          }
      }
      if (pass == 0) {
        for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
        filed_.resize(static_cast<std::size_t>(start_.back()));
      }
    }
  }
  /// Calls `f(i)` for every triangle whose widened box the segment's box
  /// touches (some more than once). Returns false, calling nothing, without a
  /// grid or for a segment longer than a few cells (not a wheel ray).
  template <class F>
  bool near(const btVector3& from, const btVector3& to, F&& f) const {
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const int x0 = cell_x(lo.x()), x1 = cell_x(hi.x()), z0 = cell_z(lo.z()), z1 = cell_z(hi.z());
    if (nx_ == 0 || static_cast<std::int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > 16) return false;
    for (int x = std::max(x0, 0); x <= std::min(x1, nx_ - 1); ++x)
      for (int z = std::max(z0, 0); z <= std::min(z1, nz_ - 1); ++z) {
        const std::size_t k = static_cast<std::size_t>(x) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(z);
        for (int n = start_[k]; n < start_[k + 1]; ++n) {
          const int i = filed_[static_cast<std::size_t>(n)];
          if (TestAabbAgainstAabb2(lo, hi, boxes_[static_cast<std::size_t>(i)].lo, boxes_[static_cast<std::size_t>(i)].hi)) f(i);
        }
      }
    return true;
  }
  std::array<btVector3, 3> triangle(int i) const { return tris_[static_cast<std::size_t>(i)]; }

 private:
  int cell_x(btScalar v) const { return clamp_cell((v - origin_x_) / kCell, nx_); }
  int cell_z(btScalar v) const { return clamp_cell((v - origin_z_) / kCell, nz_); }
  // Cells outside the grid fold onto one just past its edge: nothing is filed there.
  static int clamp_cell(btScalar c, int n) {
    if (!(c >= 0)) return -1;
    return c >= static_cast<btScalar>(n) ? n : static_cast<int>(c);
  }
  struct Box {
    btVector3 lo, hi;
  };
  std::vector<std::array<btVector3, 3>> tris_;
  std::vector<Box> boxes_;  // each triangle's, widened
  btScalar origin_x_ = 0, origin_z_ = 0;
  int nx_ = 0, nz_ = 0;
  std::vector<int> start_;  // cell k's triangles are filed_[start_[k] .. start_[k + 1])
  std::vector<int> filed_;
};

// Marks a mesh shape as a strip's (read back before the cast to one).
constexpr int kStripMark = 0x57121f;

class StripShape : private TrianglesHolder, public btBvhTriangleMeshShape {
 public:
  StripShape(std::unique_ptr<btTriangleMesh> t, TriangleGrid g)
      : TrianglesHolder{std::move(t)}, btBvhTriangleMeshShape(triangles.get(), true), grid(std::move(g)) {
    setUserIndex(kStripMark);
  }
  const TriangleGrid grid;
};

}  // namespace

std::unique_ptr<btCollisionShape> road_strip_shape(const RoadStripCollider& c, glm::vec3 pos, glm::quat rot) {
  const StripEdges e = strip_edges(c.centre_line(), c.width);
  if (e.left.size() < 2) return nullptr;
  const glm::quat inv = glm::inverse(rot);
  auto local = [&](glm::vec3 w) {
    const glm::vec3 l = inv * (w - pos);
    return btVector3(l.x, l.y, l.z);
  };
  auto tris = std::make_unique<btTriangleMesh>();
  TriangleGrid grid;
  for (std::size_t i = 1; i < e.left.size(); ++i) {
    const btVector3 l0 = local(e.left[i - 1]), r0 = local(e.right[i - 1]);
    const btVector3 l1 = local(e.left[i]), r1 = local(e.right[i]);
    tris->addTriangle(l0, r0, r1);
    grid.add(l0, r0, r1);
    tris->addTriangle(l0, r1, l1);
    grid.add(l0, r1, l1);
  }
  grid.file();
  return std::make_unique<StripShape>(std::move(tris), std::move(grid));
}

namespace {

/// One triangle's hit, if any, nearer than `best`.
struct Probe final : btTriangleRaycastCallback {
  bool hit = false;
  btVector3 normal{0, 0, 0};
  Probe(const btTriangleRaycastCallback& ray)
      : btTriangleRaycastCallback(ray.m_from, ray.m_to, ray.m_flags) {
    m_hitFraction = ray.m_hitFraction;
  }
  btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
    hit = true;
    normal = n;
    return fraction;
  }
};

}  // namespace

bool strip_raycast(const btCollisionShape& shape, btTriangleRaycastCallback& ray) {
  if (shape.getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE || shape.getUserIndex() != kStripMark) return false;
  const auto* strip = static_cast<const StripShape*>(&shape);
  // The nearest hit alone is handed on. Two triangles hit at the very same
  // distance with different normals (a ray on a crease) are settled by the
  // order of the shape's own tree: the tree is asked, as it is for rays the
  // grid does not take.
  int best = -1;
  btScalar best_fraction = 0;
  btVector3 best_normal(0, 0, 0);
  bool tie = false;
  const bool looked = strip->grid.near(ray.m_from, ray.m_to, [&](int i) {
    Probe p(ray);
    std::array<btVector3, 3> t = strip->grid.triangle(i);
    p.processTriangle(t.data(), 0, i);
    if (!p.hit) return;
    if (best < 0 || p.m_hitFraction < best_fraction) {
      best = i;
      best_fraction = p.m_hitFraction;
      best_normal = p.normal;
      tie = false;
    } else if (p.m_hitFraction == best_fraction && !(p.normal == best_normal)) {
      tie = true;
    }
  });
  if (tie || !looked) {
    // Bullet's walk does not change the shape; it is only not marked const.
    const_cast<StripShape*>(strip)->performRaycast(&ray, ray.m_from, ray.m_to);
  } else if (best >= 0) {
    // What processTriangle does with a hit, the triangle's test already made.
    ray.m_hitFraction = ray.reportHit(best_normal, best_fraction, 0, best);
  }
  return true;
}

}  // namespace physics

NL_REGISTER_TYPE(RoadStripCollider) {
  t.field("path", &RoadStripCollider::path)
      .field("points", &RoadStripCollider::points)
      .field("width", &RoadStripCollider::width);
}

}  // namespace nl
