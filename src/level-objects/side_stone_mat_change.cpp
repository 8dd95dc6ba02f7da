/*
 * Replaces the renderer's material list once, chosen by the shared area number.
 */
#include "level-objects/side_stone_mat_change.hpp"

#include "platform/scene_data/reflect.hpp"
#include "saved-state/game_constant.hpp"

void SideStoneMatChange::on_create() { start(apply_after_set_up()); }

nl::Routine SideStoneMatChange::apply_after_set_up() {
  // The area must be read after this wait; read during creation, it could still hold the value
  // from before the set-up.
  co_await nl::seconds(0);
  auto* renderer = get_component<nl::MeshRenderer>();
  if (!renderer) co_return;
  // The whole list is assigned, so an environment left empty in the scene strips the renderer of
  // its materials.
  switch (GameConstant::area) {
    case 0: renderer->materials = forest; break;
    case 1: renderer->materials = desert; break;
    case 2: renderer->materials = snow; break;
    default: break;  // no environment was set up: the scene's own materials stay
  }
}

NL_REGISTER_TYPE(SideStoneMatChange) {
  t.field("forest", &SideStoneMatChange::forest)
      .field("desert", &SideStoneMatChange::desert)
      .field("snow", &SideStoneMatChange::snow);
}
