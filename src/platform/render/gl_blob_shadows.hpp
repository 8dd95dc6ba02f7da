#pragma once
// Soft dark patches on the ground under the vehicles, where the quality level
// draws no shadow map: a car then still sits on the road instead of floating
// over it. Each patch covers the car's footprint, darkest in the middle, and
// darkens what is drawn under it; it fades into the fog like the ground.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_program.hpp"

namespace nl {
class SceneObject;
}

namespace nl::gl {

class BlobShadows {
 public:
  BlobShadows();
  ~BlobShadows();
  BlobShadows(const BlobShadows&) = delete;
  BlobShadows& operator=(const BlobShadows&) = delete;

  /// Forgets the last frame's vehicles.
  void clear() { blobs_.clear(); }
  /// A patch under `vehicle`, sized from the shapes it is drawn with.
  void add(const SceneObject& vehicle);
  /// Draws the patches over the depth of the opaque scene; `fog` as the lit programs take it.
  void draw(const glm::mat4& view_proj, glm::vec3 camera, glm::vec3 ahead, glm::vec2 fog) const;

 private:
  Program program_;
  GLint model_, view_proj_, camera_, ahead_, fog_;
  CornerQuad quad_;
  std::vector<glm::mat4> blobs_;  // each patch's unit square (-1..1 in x and z) to the world
};

}  // namespace nl::gl
