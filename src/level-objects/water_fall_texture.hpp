#pragma once
// A mesh whose texture scrolls along its vertical axis at game speed, as a
// waterfall does. It scrolls its own copy of the material, so other meshes
// sharing the scene's material stay still.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/render/scene_settings.hpp"

class WaterFall_Texture : public nl::Behaviour {
 public:
  /// Texture offset units per second of game time.
  float speed = 0;

  void on_start() override;  // takes the material instance
  void on_frame() override;

  /// The material being scrolled (empty without a mesh or a material).
  nl::Ref<nl::Material> material() const { return rend_; }

 private:
  nl::Ref<nl::Material> rend_;
};
