#pragma once
// A house ad's click: opens the store page it advertises.
#include <string>

#include "platform/engine/component.hpp"

class AdsClickInGameScript : public nl::Behaviour {
 public:
  std::string ClickAds;

  void OpenGameOnClick();
};
