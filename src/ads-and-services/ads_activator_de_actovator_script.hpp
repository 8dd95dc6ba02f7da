#pragma once
// A panel that hides every subscribed banner while it is open and shows
// them all again (whatever their flags) when it closes.
#include "platform/engine/component.hpp"

class AdsActivatorDeActovatorScript : public nl::Behaviour {
 public:
  void on_enable() override;
  void on_disable() override;
};
