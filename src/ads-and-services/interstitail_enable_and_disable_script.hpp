#pragma once
// A plain interstitial each time its panel opens, shown once it has loaded.
#include "platform/engine/component.hpp"

class InterstitailEnableAndDisableScript : public nl::Behaviour {
 public:
  void on_enable() override;
};
