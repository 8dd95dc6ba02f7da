/*
 * Copies one component's sky, sun and fog over the static RenderSettings, either from on_create or
 * through the registered "apply" op.
 */
#include "platform/render/scene_lighting.hpp"

#include "platform/scene_data/reflect.hpp"

namespace nl {

void SceneLighting::apply() {
  // An unset skybox or sun is copied too, replacing whatever an earlier call put there.
  RenderSettings::skybox = skybox;
  RenderSettings::sun = sun;
  RenderSettings::fog = fog;
  RenderSettings::fog_color = fog_color;
  RenderSettings::fog_start = fog_start;
  RenderSettings::fog_end = fog_end;
}

NL_REGISTER_TYPE(SceneLighting) {
  t.field("skybox", &SceneLighting::skybox)
      .field("sun", &SceneLighting::sun)
      .field("fog", &SceneLighting::fog)
      .field("fog_color", &SceneLighting::fog_color)
      .field("fog_start", &SceneLighting::fog_start)
      .field("fog_end", &SceneLighting::fog_end)
      .op("apply", &SceneLighting::apply);
}

}  // namespace nl
