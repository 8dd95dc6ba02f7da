/*
 * Turns activation, deactivation and the service's notifications into the request, show and hide
 * calls each subclass supplies.
 */
#include "ads-and-services/banner_placement.hpp"

#include "platform/engine/handle.hpp"

void BannerPlacement::apply(bool show_it) {
  AdsPlugin* ads = AdsPlugin::Instance();
  if (!ads) return;
  if (show_it) {
    // Request comes first because show skips a unit that has no view yet.
    request(*ads);
    show(*ads);
  } else {
    hide(*ads);
  }
}

void BannerPlacement::on_enable() {
  if (subscribes()) {
    // The handlers test this reference before calling back, rather than relying on a bare this.
    nl::Ref<BannerPlacement> self(this);
    hide_all_ = AdsPlugin::HideAllAds.subscribe([self] {
      if (self) self->HideAd();
    });
    show_all_ = AdsPlugin::ShowAllAds.subscribe([self] {
      if (self) self->ShowAd();
    });
  }
  apply(show_on_enable());
}

void BannerPlacement::on_disable() {
  apply(show_on_disable());
  hide_all_.reset();
  show_all_.reset();
}

void BannerPlacement::ShowAd() {
  // Shows without requesting, unlike apply.
  if (AdsPlugin* ads = AdsPlugin::Instance()) show(*ads);
}

void BannerPlacement::HideAd() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) hide(*ads);
}
