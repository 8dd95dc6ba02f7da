#pragma once
// A road drawn from its path: the surface strip (the same strip the road's
// collider builds, so what is drawn is what is driven on) and, on top of it,
// white edge lines and a dashed centre line; kerbs lie beside its edges
// through the bends.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/render/primitive_mesh.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl {

class RoadMesh : public Component {
 public:
  /// The road's centre line: the path object's children, in order.
  Ref<SceneObject> path;
  /// Centre points in world space, used when there is no path object.
  std::vector<glm::vec3> points;
  /// Road width, metres.
  float width = 8;
  /// Material 0 paints the surface, material 1 the markings (white without
  /// one), material 2 the kerbs (red without one).
  std::vector<Ref<Material>> materials;
  /// Draws the edge lines and the dashed centre line.
  bool lane_markings = true;
  /// Draws kerbs outside both edges where the road bends tighter than a 350 m radius.
  bool kerbs = false;

  /// The centre line in world space.
  std::vector<glm::vec3> centre_line() const;
};

struct RoadMeshData {
  MeshData surface;
  MeshData markings;
  MeshData kerbs;
};

/// The road's meshes in the frame that `world_to_local` maps world points
/// into (the drawing object's frame). The surface's u runs across the road
/// (0 left, 1 right), its v along it, one unit per road width; a kerb's u
/// runs across it and its v along it, one unit per 2 m.
RoadMeshData build_road_mesh(const std::vector<glm::vec3>& centre, float width, bool lane_markings,
                             const glm::mat4& world_to_local, bool kerbs = false);

}  // namespace nl
