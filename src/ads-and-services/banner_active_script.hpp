#pragma once
// Requests and shows the default banner before its first frame.
#include "platform/engine/component.hpp"

class bannerActiveScript : public nl::Behaviour {
 public:
  void on_start() override;
};
