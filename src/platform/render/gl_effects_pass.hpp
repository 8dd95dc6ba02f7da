#pragma once
// The particles and lamps (particles.hpp) over the 3D scene, as soft round
// sprites facing the camera, tested against the scene's depth but never
// hiding anything: smoke and dust blended over it, flames, sparks and lamps
// added to it. One buffer of sprites is sent each frame, nothing else, and
// drawn in two batches (one per way of blending).
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/gl_program.hpp"
#include "platform/render/particles.hpp"

namespace nl {
class Engine;
}

namespace nl::gl {

/// How the scene pass saw the scene this frame.
struct SceneView {
  bool drawn = false;  // false: no camera, no 3D scene
  glm::mat4 view_proj{1};
  glm::vec3 right{1, 0, 0}, up{0, 1, 0};
};

class EffectsPass {
 public:
  EffectsPass();
  ~EffectsPass();
  EffectsPass(const EffectsPass&) = delete;
  EffectsPass& operator=(const EffectsPass&) = delete;

  /// Updates the particles for this frame and draws them into the bound
  /// target, whose depth the scene pass left.
  void draw(Engine& engine, const SceneView& view);

 private:
  static constexpr std::size_t kCornersPerSprite = 6;
  /// Both lists into the one buffer, soft first.
  void upload(const std::vector<Sprite>& soft, const std::vector<Sprite>& glowing);
  ParticleField field_;
  Program program_;
  GLint view_proj_, right_, up_;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Sprite> vertices_;
};

}  // namespace nl::gl
