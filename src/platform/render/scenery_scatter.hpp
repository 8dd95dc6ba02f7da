#pragma once
// Scenery repeated at many places without an object per copy: one prefab
// instance (kept inactive, so it is never drawn itself) and the list of
// places it stands at. The renderer draws the prefab's meshes at each place as
// if an instance of the prefab stood there, a child of the scatter's object.
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

/// One copy: where it stands in the scatter's frame, its turn about the
/// vertical axis (degrees) and its size (the same on every axis, above 0).
struct ScatterPlacement {
  glm::vec3 position{0};
  float yaw = 0;
  float scale = 1;

  /// The pose an instance of the prefab with this position, rotation [0, yaw, 0]
  /// and scale would have under the scatter's object.
  glm::mat4 local_matrix() const;
  bool operator==(const ScatterPlacement&) const = default;
};

class SceneryScatter : public Component {
 public:
  /// The prefab instance repeated; its own pose is replaced by each placement's.
  Ref<SceneObject> prefab;
  /// Written in scene data as a flat list, five numbers a placement: x, y, z, yaw, scale.
  std::vector<ScatterPlacement> placements;
};

template <>
struct FieldTraits<ScatterPlacement> {
  static std::string describe();
  static json to_json(const ScatterPlacement& p);
  static ScatterPlacement from_json(const json& j, const RefResolver&);
};

template <>
struct FieldTraits<std::vector<ScatterPlacement>> {
  static std::string describe();
  static json to_json(const std::vector<ScatterPlacement>& v);
  static std::vector<ScatterPlacement> from_json(const json& j, const RefResolver&);
};

}  // namespace nl
