#pragma once
// On an opponent vehicle in a career level: each contact with the player's
// vehicle shrinks the opponent's health bar, and once it is used up the level
// is complete, two seconds later.
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class EnemyHit : public nl::Behaviour {
 public:
  static constexpr double kCompleteDelay = 2.0;

  /// Health removed by one contact.
  float enemy_damageRate = 0;
  /// The health bar; its local z scale is the health left.
  nl::Ref<nl::SceneObject> health;
  /// The health left after the last contact.
  float zScele = 0;

  void on_contact(nl::SceneObject& other) override;

  nl::Routine DelayLevelComplete();
};
