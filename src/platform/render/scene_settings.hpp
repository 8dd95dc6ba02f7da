#pragma once
// Cameras, lights, materials, renderers and the run-wide render and quality
// settings that the game sets.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/scene_data/color.hpp"

namespace nl {

class Camera : public Component {
 public:
  float field_of_view = 60;
  float near_clip_plane = 0.3f;
  float far_clip_plane = 1000;
};

class Light : public Component {
 public:
  Color color;
  float intensity = 1;
  /// A picture of the sun's disc drawn in the sky where it shines from (under images/; empty: none).
  std::string flare;
};

/// A material as an asset in the scene (an object carrying it is referred to
/// by path). Skies are materials too: `color` is the zenith, `color2` the
/// horizon, `ground_color` the land's light bounced up onto what stands on it.
class Material : public Component {
 public:
  Color color;
  Color color2{0.8f, 0.85f, 0.9f, 1.0f};
  Color ground_color{0.45f, 0.42f, 0.38f, 1.0f};
  /// Light of its own (lamps): shows in shadow and at night alike.
  Color emission{0, 0, 0, 1};
  std::string texture;  // under the content root's images/
  glm::vec2 main_texture_offset{0, 0};
  glm::vec2 main_texture_scale{1, 1};
};

/// Draws the object's mesh with its materials.
class MeshRenderer : public Component {
 public:
  /// A primitive ("box", "cylinder", "sphere", "plane", "wheel") or "road".
  std::string mesh = "box";
  std::vector<Ref<Material>> materials;
  Ref<Material> material() const { return materials.empty() ? Ref<Material>{} : materials[0]; }
};

/// Run-wide render settings (the sky, the sun, the fog); reset every run.
struct RenderSettings {
  static Ref<Material> skybox;
  static Ref<Light> sun;
  static bool fog;
  static Color fog_color;
  static float fog_start;
  static float fog_end;
};

/// Run-wide quality settings; reset every run. What each level changes is
/// the table in quality_levels.hpp.
struct QualitySettings {
  static int level;
  static int vsync_count;
  /// Multisampling of the 3D scene: 0 off, 1 on at two samples, 2/4/8 that
  /// many samples (see multisample_count). Applied on the next frame.
  static int anti_aliasing;
  /// Moves to `level` (clamped to 0..5) and takes that level's anti-aliasing.
  /// Nothing is expensive to apply, so `apply_expensive_changes` changes nothing.
  static void set_quality_level(int level, bool apply_expensive_changes);
};

/// The device's memory; `--memory-mb` overrides what the system reports.
/// The override is the app's, set once per process: the per-run reset keeps it.
struct SystemInfo {
  static int system_memory_mb();
  static void override_memory_mb(int mb);  // <= 0 removes the override
};

}  // namespace nl
