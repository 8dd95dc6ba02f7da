#pragma once
// A scene's own lighting: the sky, sun and fog it starts with. Applied to the
// run-wide RenderSettings when its object is created, so a scene that does
// not pick an environment in code (the menus, a test scene) still has a sky.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/render/scene_settings.hpp"

namespace nl {

class SceneLighting : public Component {
 public:
  Ref<Material> skybox;
  Ref<Light> sun;
  bool fog = true;
  Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};
  float fog_start = 50;
  float fog_end = 400;

  void on_create() override { apply(); }
  /// Makes these the run's render settings.
  void apply();
};

}  // namespace nl
