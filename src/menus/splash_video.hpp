#pragma once
// Hands over to the menu (build index 1) before its first frame.
#include "platform/engine/component.hpp"

class SplashVideo : public nl::Behaviour {
 public:
  static constexpr int kMenuBuildIndex = 1;
  void on_start() override;
};
