#pragma once
// What every banner placement shares: on activation it subscribes its
// ShowAd and HideAd to the ad service's show-all and hide-all notifications
// and shows or hides its banner; on deactivation it does the opposite and
// unsubscribes. The subscriptions go with the placement, so a destroyed one
// is never called.
#include "ads-and-services/ads_plugin.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"

class BannerPlacement : public nl::Behaviour {
 public:
  void on_enable() override;
  void on_disable() override;

  /// Shows this placement's banner (the show-all notification calls it).
  virtual void ShowAd();
  /// Hides this placement's banner (the hide-all notification calls it).
  virtual void HideAd();

 protected:
  virtual void request(AdsPlugin& ads) = 0;
  virtual void show(AdsPlugin& ads) = 0;
  virtual void hide(AdsPlugin& ads) = 0;
  /// Activation: true = request and show, false = hide.
  virtual bool show_on_enable() const = 0;
  /// Deactivation: true = request and show, false = hide.
  virtual bool show_on_disable() const = 0;
  virtual bool subscribes() const { return true; }

 private:
  void apply(bool show_it);
  nl::Subscription hide_all_, show_all_;
};
