#pragma once
// The primitive shapes that MeshRenderer names, as triangle lists around the
// object's origin (sizes as a level designer expects them: a 1 m box, a 1 m
// wide and 2 m tall cylinder, a 1 m sphere, a 10 m plane).
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace nl {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<unsigned> indices;
};

/// The primitive by its scene name; nothing for a name it does not know.
/// "road" is a flat 1 m box strip until roads are built from their paths;
/// the car parts are vehicle_meshes.hpp's.
/// `detail` 1 and 2 are coarser copies of the round shapes (half and a
/// quarter of the segments) for copies drawn small, far away.
std::optional<MeshData> primitive_mesh(std::string_view name, int detail = 0);

/// How many detail levels primitive_mesh has.
inline constexpr int kMeshDetails = 3;

}  // namespace nl
