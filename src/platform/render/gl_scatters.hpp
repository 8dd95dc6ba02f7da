#pragma once
// The GPU side of scenery scatters: each mesh part of the repeated prefab is
// drawn once for all the placements the camera sees, with their matrices
// worked out when the scatter is first drawn (placements do not move; a
// change of the list or of the scatter's pose works them out again).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/handle.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/gl_sight.hpp"
#include "platform/render/scenery_scatter.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl::gl {

class Scatters {
 public:
  Scatters();
  ~Scatters();
  Scatters(const Scatters&) = delete;
  Scatters& operator=(const Scatters&) = delete;

  /// Draws the copies `sight` sees of the parts of `scatter` whose material
  /// `include` accepts; `paint` puts the instanced program for the part's
  /// material in use with its uniforms just before its draw. `density` (0..1) is the share of
  /// the placements drawn: the same ones every frame, spread evenly along the
  /// list, and a larger share keeps every copy a smaller one draws. `solid`:
  /// nothing shows through these parts, so the far side of a closed shape may be left out.
  void draw(const SceneryScatter& scatter, const Sight& sight, float density, bool solid,
            const std::function<bool(const Material*)>& include,
            const std::function<void(const Material*)>& paint);
  /// A world sphere (centre, radius) around every copy `scatter` draws; zero radius when it draws none.
  glm::vec4 bounds(const SceneryScatter& scatter);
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
    glm::vec4 bounds{0};
  };

  const Geometry* geometry(const std::string& mesh);
  Cached& current(const SceneryScatter& scatter);
  void build(Cached& c, const SceneryScatter& scatter);

  std::map<std::string, std::unique_ptr<Geometry>> geometry_;
  std::map<const SceneryScatter*, Cached> cache_;
};

}  // namespace nl::gl
