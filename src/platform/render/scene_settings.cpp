// Cameras, lights, materials and mesh renderers as scene data, and the
// run-wide render settings.
#include "platform/render/scene_settings.hpp"

#include "platform/engine/statics.hpp"
#include "platform/scene_data/reflect.hpp"

namespace nl {

// Fog is on from the start: the levels pick only its colour per environment,
// and the view distance (far clip 400 or 500) fades into it.
Ref<Material> RenderSettings::skybox;
Ref<Light> RenderSettings::sun;
bool RenderSettings::fog = true;
Color RenderSettings::fog_color{0.5f, 0.5f, 0.5f, 1.0f};
float RenderSettings::fog_start = 50;
float RenderSettings::fog_end = 400;

namespace {
const StaticReset g_reset([] {
  RenderSettings::skybox.reset();
  RenderSettings::sun.reset();
  RenderSettings::fog = true;
  RenderSettings::fog_color = {0.5f, 0.5f, 0.5f, 1.0f};
  RenderSettings::fog_start = 50;
  RenderSettings::fog_end = 400;
});
}  // namespace

NL_REGISTER_TYPE(Camera) {
  t.field("field_of_view", &Camera::field_of_view)
      .field("near_clip_plane", &Camera::near_clip_plane)
      .field("far_clip_plane", &Camera::far_clip_plane);
}

NL_REGISTER_TYPE(Light) {
  t.field("color", &Light::color).field("intensity", &Light::intensity).field("flare", &Light::flare);
}

NL_REGISTER_TYPE(Material) {
  t.field("color", &Material::color)
      .field("color2", &Material::color2)
      .field("ground_color", &Material::ground_color)
      .field("emission", &Material::emission)
      .field("texture", &Material::texture)
      .field("main_texture_offset", &Material::main_texture_offset)
      .field("main_texture_scale", &Material::main_texture_scale);
}

NL_REGISTER_TYPE(MeshRenderer) { t.field("mesh", &MeshRenderer::mesh).field("materials", &MeshRenderer::materials); }

}  // namespace nl
