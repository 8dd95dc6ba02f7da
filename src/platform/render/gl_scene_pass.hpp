#pragma once
// The 3D pass: every mesh renderer and scenery scatter active in the
// hierarchy, lit by the sun and the sky and faded into linear fog, seen from
// the first enabled camera, with the sky from the sky material wherever no
// shape is. Where the quality level has a shadow map, what stands in the
// sun's way near the camera shadows what is behind it; where it has none,
// each vehicle gets a soft patch of shade on the ground under it.
// Software GL pays per pixel and per triangle, so what cannot show is left
// out: opaque shapes go nearest first, the sky only where they left the far
// plane, and see-through shapes blend over both, in the hierarchy's order.
// The quality level sets how far it sees, how much scenery and how textures
// are filtered (quality_levels.hpp).
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/gl_blob_shadows.hpp"
#include "platform/render/gl_effects_pass.hpp"
#include "platform/render/gl_lit_programs.hpp"
#include "platform/render/gl_mesh_copies.hpp"
#include "platform/render/gl_program.hpp"
#include "platform/render/gl_road_meshes.hpp"
#include "platform/render/gl_scatters.hpp"
#include "platform/render/gl_shadow_map.hpp"
#include "platform/render/gl_sky.hpp"
#include "platform/render/gl_textures.hpp"
#include "platform/render/quality_levels.hpp"

namespace nl {
class Engine;
}

namespace nl::gl {

class ScenePass {
 public:
  ScenePass();
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  /// Clears and draws the scene into a `size` pixel framebuffer.
  void draw(Engine& engine, glm::vec2 size, TextureCache& textures);
  /// How the last draw saw the scene (for what is drawn over it).
  const SceneView& view() const { return view_; }

 private:
  /// A shape by name: drawn alone, and when it is closed also as copies (null for an unknown name).
  struct Shape {
    std::unique_ptr<MeshBuffer> single;
    std::unique_ptr<ShapeBuffers> buffers;
    std::unique_ptr<MeshCopies> copies;
  };
  const Shape* shape(const std::string& name);
  void set_filter(TextureFilter filter, int anisotropy);

  LitPrograms lit_;
  Sky sky_;
  ShadowMap shadow_;
  BlobShadows blobs_;
  GLuint sampler_ = 0;  // the quality level's texture filtering, for the scene's textures only
  int filter_key_ = -1;
  float max_anisotropy_ = 0;  // 0: the driver has no anisotropic filtering
  std::map<std::string, Shape> shapes_;
  RoadMeshes roads_;
  Scatters scatters_;
  SceneView view_;
};

}  // namespace nl::gl
