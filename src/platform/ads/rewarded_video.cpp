/*
 * Takes a rewarded video from load to show to close, with a timer of video_seconds granting the
 * reward. Results reach the game as signals emitted from deferred callbacks, and each callback
 * checks that its video is still the shared one before touching it. The full-screen state lives in
 * NetworkState, where fs_seq numbers the showings so that a timer left from an earlier one does
 * nothing.
 */
#include "platform/ads/network_state.hpp"
#include "platform/engine/log.hpp"

namespace nl::ads {

using Kind = LogEntry::Kind;

namespace {
// The shared video of this run; a new run replaces it, so a callback that
// outlived its run finds another object and does nothing.
bool same_video(const RewardedVideo* v) { return NetworkState::get().rewarded.get() == v; }
}  // namespace

RewardedVideo& RewardedVideo::instance() { return *NetworkState::get().rewarded; }

void RewardedVideo::load(const AdRequest& request, const std::string& unit) {
  // Returning here while a load is pending keeps unit_ matching the answer still to come.
  if (loading_ || loaded_) return;
  unit_ = unit;
  loading_ = true;
  detail::record_request(Kind::Rewarded, unit, request);
  RewardedVideo* self = this;
  detail::answer_load([self](std::optional<AdError> error) {
    if (!same_video(self)) return;
    self->loading_ = false;
    if (error) {
      detail::record(Kind::Rewarded, self->unit_, "failed");
      self->on_failed_to_load.emit(*error);
      return;
    }
    self->loaded_ = true;
    detail::record(Kind::Rewarded, self->unit_, "loaded");
    self->on_loaded.emit();
  });
}

void RewardedVideo::show() {
  if (!loaded_) return;
  if (detail::fullscreen_busy()) {
    log::warn("ad network: rewarded video not shown, another full-screen ad is up");
    return;
  }
  NetworkState& st = NetworkState::get();
  loaded_ = false;
  showing_ = true;
  rewarded_ = false;
  st.fs_rewarded = true;
  st.fs_video_ends = detail::now() + st.settings().video_seconds;
  st.fs_video_done = false;
  // Say this gives 5: closing the ad raises fs_seq to 6, and the timer below, which holds 5,
  // returns without a reward.
  std::uint64_t showing = ++st.fs_seq;
  detail::record(Kind::Rewarded, unit_, "shown");
  RewardedVideo* self = this;
  detail::soon([self] {
    if (same_video(self)) self->on_opening.emit();
    if (same_video(self)) self->on_started.emit();
  });
  detail::after(st.settings().video_seconds, [self, showing] {
    NetworkState& s = NetworkState::get();
    if (!same_video(self) || s.fs_seq != showing) return;
    self->rewarded_ = true;
    s.fs_video_done = true;
    Reward reward = s.settings().reward;
    detail::record(Kind::Rewarded, self->unit_, "rewarded");
    self->on_rewarded.emit(reward);
    // A reward handler may close the ad or start a new run, so both checks are repeated before
    // each further step.
    if (same_video(self) && s.fs_seq == showing) self->on_completed.emit();
    if (same_video(self) && s.fs_seq == showing && s.settings().auto_close) close_fullscreen();
  });
}

namespace detail {
void close_rewarded() {
  NetworkState& st = NetworkState::get();
  if (!st.fs_rewarded) return;
  RewardedVideo* v = st.rewarded.get();
  st.fs_rewarded = false;
  st.fs_video_done = false;
  ++st.fs_seq;
  v->showing_ = false;
  record(Kind::Rewarded, v->unit_, "closed");
  // rewarded_ keeps its value past the close; show() clears it.
  soon([v] {
    if (same_video(v)) v->on_closed.emit();
  });
}
}  // namespace detail

}  // namespace nl::ads
