/*
 * Counts contacts with the player as damage while the mode preference is 0, keeping the health in
 * the bar's own scale, and starts a delayed level completion once it runs out.
 */
#include "level-objects/enemy_hit.hpp"

#include "level-play/gameplay_script_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene_data/reflect.hpp"
#include "saved-state/game_constant.hpp"

void EnemyHit::on_contact(nl::SceneObject& other) {
  if (other.tag != "Player" || engine().prefs().get_int(GameConstant::ModePref, 0) != 0) return;
  if (!health) return;
  glm::vec3& scale = health->transform.local_scale;
  // Starting from a z scale of 1 with a damage rate of 0.25, the fourth contact reaches 0 and
  // starts the routine.
  zScele = scale.z - enemy_damageRate;
  scale = {scale.x, scale.y, zScele};
  // Contacts after the last go on shrinking the bar; their dialog calls are ignored.
  if (zScele <= 0) start(DelayLevelComplete());
}

nl::Routine EnemyHit::DelayLevelComplete() {
  co_await nl::seconds(kCompleteDelay);
  // Fetched after the wait, since the handler may have gone in the meantime.
  if (auto* g = Gameplay_Script_Handler::gsh.get()) g->level_complete_dailoug();
}

NL_REGISTER_TYPE(EnemyHit) {
  t.field("enemy_damageRate", &EnemyHit::enemy_damageRate)
      .field("health", &EnemyHit::health)
      .field("zScele", &EnemyHit::zScele)
      .op("DelayLevelComplete", &EnemyHit::DelayLevelComplete);
}
