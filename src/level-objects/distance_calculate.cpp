/*
 * Shows race progress when a tagged vehicle enters the trigger; the tag picks the player's or the
 * enemy's pair of bar and marker, and other tags change nothing. The bar is reached through the
 * gameplay handler but the marker through this object's own field, so the marker still moves when
 * there is no handler.
 */
#include "level-objects/distance_calculate.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/ui/ui.hpp"

namespace {
// A marker's local position is where its rect sits in the bar.
void place(const nl::Ref<nl::SceneObject>& icon, float x, float y) {
  if (!icon) return;
  icon->transform.local_position = {x, y, 0};
}
}  // namespace

void DistanceCalculate::on_trigger_enter(nl::SceneObject& other) {
  Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
  // An offset from the marker's start: at 0.5 it is 145, which puts a marker starting at -138 at
  // 7.
  const float along = kBarLength * percentage_complete;
  if (other.tag == "Player") {
    if (g && g->player_DistanceFiller) g->player_DistanceFiller->fill_amount = percentage_complete;
    place(playericon, Player_startingX + along, Player_startingY);
  } else if (other.tag == "Enemy") {
    if (g && g->enemy_DistanceFiller) g->enemy_DistanceFiller->fill_amount = percentage_complete;
    place(enemyicon, Enemy_startingX + along, Enemy_startingY);
  }
}

NL_REGISTER_TYPE(DistanceCalculate) {
  t.field("percentage_complete", &DistanceCalculate::percentage_complete)
      .field("playericon", &DistanceCalculate::playericon)
      .field("enemyicon", &DistanceCalculate::enemyicon);
}
