#pragma once
// A zone that fails the level as soon as the player's vehicle enters it.
// Anything else crossing it is ignored; the fail dialog acts once per level.
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"

class LevelfailTriger : public nl::Behaviour {
 public:
  void on_trigger_enter(nl::SceneObject& other) override;
};
