#pragma once
// A roadside piece that takes the material set of the level's environment.
// It waits a frame after it is created: the level (and this piece) is
// activated before the environment is set up.
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"
#include "platform/render/scene_settings.hpp"

class SideStoneMatChange : public nl::Behaviour {
 public:
  /// The piece's whole material list for each environment.
  std::vector<nl::Ref<nl::Material>> forest, desert, snow;

  void on_create() override;

 private:
  nl::Routine apply_after_set_up();
};
