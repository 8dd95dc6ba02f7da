#pragma once
// The GPU meshes of the roads the scene pass draws, built from each road's
// path and kept until the path, the width or the road's pose change.
#include <map>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/handle.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/road_mesh.hpp"

namespace nl::gl {

class RoadMeshes {
 public:
  struct Part {
    const MeshBuffer* mesh;
    const Material* material;  // may be null: then `color`
    Color color;
  };
  /// What to draw for `road`, with its object's world matrix as the model.
  std::vector<Part> parts(const RoadMesh& road);
  /// Forgets the meshes of roads that no longer exist.
  void drop_stale();

 private:
  struct Cached {
    Ref<const RoadMesh> owner;
    std::vector<glm::vec3> points;
    float width = 0;
    bool markings = false;
    bool kerbs = false;
    glm::mat4 frame{1};
    std::unique_ptr<MeshBuffer> surface, lines, kerb_strips;
  };
  std::map<const RoadMesh*, Cached> cache_;
};

}  // namespace nl::gl
