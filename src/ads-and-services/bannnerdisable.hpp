#pragma once
// Hides the right extra banner when its panel closes.
#include "platform/engine/component.hpp"

class bannnerdisable : public nl::Behaviour {
 public:
  void on_disable() override;
};
