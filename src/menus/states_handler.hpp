#pragma once
// One vehicle's four stats, each the target fill (0 empty .. 1 full) of a
// stat bar in the vehicle selection.
#include "platform/engine/component.hpp"

class StatesHandler : public nl::Behaviour {
 public:
  float sterngth = 0;
  float speed = 0;
  float handling = 0;
  float accelaration = 0;
};
