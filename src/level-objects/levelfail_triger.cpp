/*
 * Hands the player's entry to the gameplay controller's fail dialog; with no live controller it
 * does nothing.
 */
#include "level-objects/levelfail_triger.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "platform/scene_data/reflect.hpp"

void LevelfailTriger::on_trigger_enter(nl::SceneObject& other) {
  if (other.tag != "Player") return;
  if (auto* g = Gameplay_Script_Handler::gsh.get()) g->level_fail_dailoug();
}

NL_REGISTER_TYPE(LevelfailTriger) {}
