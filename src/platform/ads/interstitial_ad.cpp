/*
 * Loads an interstitial, puts it over the screen and takes it down again, by timer, by hand or by
 * destruction. The shared state points weakly at the ad that is up and numbers each showing, which
 * lets a delayed close recognise its own. Events go out through the scheduler, after the state has
 * already changed. The close and click entry points also serve the rewarded video, with an
 * interstitial checked first.
 */
#include "platform/ads/network_state.hpp"
#include "platform/engine/log.hpp"

namespace nl::ads {

using Kind = LogEntry::Kind;

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string unit) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(unit)));
}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::load(const AdRequest& request) {
  // A loaded ad must be shown before another load is accepted; after a failure, loading_ is false
  // again and a retry works.
  if (destroyed_ || loading_ || loaded_) return;
  detail::record_request(Kind::Interstitial, unit_, request);
  loading_ = true;
  std::uint64_t seq = ++load_seq_;
  std::weak_ptr<InterstitialAd> weak = weak_from_this();
  detail::answer_load([weak, seq](std::optional<AdError> error) {
    auto self = weak.lock();
    if (!self || self->destroyed_ || seq != self->load_seq_) return;
    self->loading_ = false;
    if (error) {
      detail::record(Kind::Interstitial, self->unit_, "failed");
      self->on_failed_to_load.emit(*error);
      return;
    }
    self->loaded_ = true;
    detail::record(Kind::Interstitial, self->unit_, "loaded");
    self->on_loaded.emit();
  });
}

void InterstitialAd::show() {
  if (!is_loaded()) return;
  if (detail::fullscreen_busy()) {
    log::warnf("ad network: interstitial {} not shown, another full-screen ad is up", unit_);
    return;
  }
  NetworkState& st = NetworkState::get();
  loaded_ = false;
  // Held weakly: if the owner lets the ad go while it is up, the pointer expires and the screen
  // counts as free.
  st.fs_interstitial = weak_from_this();
  std::uint64_t showing = ++st.fs_seq;
  detail::record(Kind::Interstitial, unit_, "shown");
  std::weak_ptr<InterstitialAd> weak = weak_from_this();
  detail::soon([weak] {
    if (auto self = weak.lock()) self->on_opening.emit();
  });
  if (st.settings().auto_close) {
    detail::after(st.settings().interstitial_seconds, [showing] {
      // If showing 3 was closed by hand, fs_seq is already 4 and this timer leaves whatever is up
      // now alone.
      if (NetworkState::get().fs_seq == showing) close_fullscreen();
    });
  }
}

void InterstitialAd::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  loaded_ = loading_ = false;
  detail::record(Kind::Interstitial, unit_, "destroyed");
  // A destroyed ad that is up leaves the screen without a closed event.
  NetworkState& st = NetworkState::get();
  // Another interstitial may be the one on screen, so only this ad's own showing is ended.
  if (st.fs_interstitial.lock().get() == this) {
    st.fs_interstitial.reset();
    ++st.fs_seq;
  }
}

std::function<void()>& player_close_observer() {
  static std::function<void()> observer;
  return observer;
}

void close_fullscreen() {
  NetworkState& st = NetworkState::get();
  // The observer runs before the close, and only if an ad is up.
  if (!st.settings().auto_close && (st.fs_interstitial.lock() || st.fs_rewarded))
    if (auto& observer = player_close_observer()) observer();
  if (auto ad = st.fs_interstitial.lock()) {
    st.fs_interstitial.reset();
    ++st.fs_seq;
    detail::record(Kind::Interstitial, ad->unit(), "closed");
    std::weak_ptr<InterstitialAd> weak = ad;
    detail::soon([weak] {
      if (auto self = weak.lock()) self->on_closed.emit();
    });
    return;
  }
  detail::close_rewarded();
}

void click_fullscreen() {
  NetworkState& st = NetworkState::get();
  if (auto ad = st.fs_interstitial.lock()) {
    detail::record(Kind::Interstitial, ad->unit(), "clicked");
    std::weak_ptr<InterstitialAd> weak = ad;
    detail::soon([weak] {
      if (auto self = weak.lock()) self->on_left_application.emit();
    });
  } else if (st.fs_rewarded) {
    RewardedVideo* v = st.rewarded.get();
    detail::record(Kind::Rewarded, v->unit(), "clicked");
    detail::soon([v] {
      // Compares the pointer before using it, because a run reset replaces the video object.
      if (NetworkState::get().rewarded.get() == v) v->on_left_application.emit();
    });
  }
}

}  // namespace nl::ads
