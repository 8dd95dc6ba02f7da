#pragma once
// The GPU side of scenery scatters: each mesh part of the repeated prefab is
// drawn once for all the placements, with the placements' matrices in a
// buffer built when the scatter is first drawn (placements do not move; a
// change of the list or of the scatter's pose builds it again).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/handle.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/scenery_scatter.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl::gl {

class Scatters {
 public:
  /// `lit_fragment` is the scene pass's fragment stage: scatters shade as every other mesh does.
  explicit Scatters(const char* lit_fragment);
  ~Scatters();
  Scatters(const Scatters&) = delete;
  Scatters& operator=(const Scatters&) = delete;

  /// The instanced program; the pass sets its light, fog and view uniforms, and
  /// `u_ahead` (the camera's forward axis) for the culling.
  const Program& program() const { return program_; }
  /// Draws every part of `scatter` with program() in use; `paint` sets the part's
  /// material uniforms just before its draw.
  void draw(const SceneryScatter& scatter, const std::function<void(const Material*)>& paint);
  /// Forgets the buffers of scatters that no longer exist.
  void drop_stale();

 private:
  struct Geometry;
  struct Part;
  struct Cached {
    Ref<const SceneryScatter> owner;
    Ref<const SceneObject> prefab;
    std::vector<ScatterPlacement> placements;
    glm::mat4 frame{1};
    std::vector<std::unique_ptr<Part>> parts;
  };

  const Geometry* geometry(const std::string& mesh);
  void build(Cached& c, const SceneryScatter& scatter);

  Program program_;
  std::map<std::string, std::unique_ptr<Geometry>> geometry_;
  std::map<const SceneryScatter*, Cached> cache_;
};

}  // namespace nl::gl
