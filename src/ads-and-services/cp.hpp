#pragma once
// The cross-promotion panel's buttons: two preloaded interstitials and
// three further-games store pages (config.json's "promo_pages" 0 to 2).
#include "platform/engine/component.hpp"

class cp : public nl::Behaviour {
 public:
  /// Arms and loads the mode-selection unit, then shows the selection unit's
  /// preloaded interstitial (if one was requested earlier).
  void ad();
  /// Request and show of the selection unit.
  void ad1();
  void promoGame4();
  void promoGame5();
  void promoGame6();
};
