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
/// "road" is a flat 1 m box strip until roads are built from their paths.
std::optional<MeshData> primitive_mesh(std::string_view name);

}  // namespace nl
