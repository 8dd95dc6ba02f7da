/*
 * Start swaps the mesh's first material for a private copy, and each frame then moves that copy's
 * vertical texture offset.
 */
#include "level-objects/water_fall_texture.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/object.hpp"
#include "platform/scene_data/reflect.hpp"

void WaterFall_Texture::on_start() {
  auto* renderer = get_component<nl::MeshRenderer>();
  // Leaves rend_ empty, which makes on_frame do nothing.
  if (!renderer || !renderer->material()) return;
  // The instance lives on this object, so it goes when the waterfall does.
  const nl::Material& shared = *renderer->material();
  auto& own = object().add_component<nl::Material>();
  own.color = shared.color;
  own.color2 = shared.color2;
  own.texture = shared.texture;
  own.main_texture_offset = shared.main_texture_offset;
  own.main_texture_scale = shared.main_texture_scale;
  // Only slot 0 is replaced; further slots keep their shared materials.
  renderer->materials[0] = nl::Ref<nl::Material>(own);
  rend_ = own;
}

void WaterFall_Texture::on_frame() {
  if (!rend_) return;
  const float v = rend_->main_texture_offset.y + speed * engine().time().delta();
  // The horizontal offset is forced to 0, whatever the copied material had.
  rend_->main_texture_offset = {0, v};
}

NL_REGISTER_TYPE(WaterFall_Texture) { t.field("speed", &WaterFall_Texture::speed); }
