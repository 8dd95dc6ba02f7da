#pragma once
// Shows a randomly chosen opponent picture.
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/ui/ui.hpp"

class OpponentSelect : public nl::Behaviour {
 public:
  /// Candidate pictures (paths under images/). The last one is never drawn.
  std::vector<std::string> selectedOpponent;
  nl::Ref<nl::Image> lastSprite;

  void on_start() override;
};
