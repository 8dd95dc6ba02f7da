#pragma once
// Hides the right extra banner while its panel opens.
#include "platform/engine/component.hpp"

class bannenablehide : public nl::Behaviour {
 public:
  void on_enable() override;
};
