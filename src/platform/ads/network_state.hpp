#pragma once
// Inside the simulated ad network: its run-wide state and the main-thread
// scheduling that every ad kind shares. Not for game code.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads.hpp"

namespace nl::ads {

struct NetworkState {
  /// The settings given to configure(), or else config.json's, read at first use.
  const NetworkSettings& settings();
  NetworkSettings configured_settings;
  bool configured = false;
  bool initialized = false;
  std::string app_id;
  bool pause_on_background = false;
  MediationConsent mediation;
  std::vector<LogEntry> log;
  std::vector<ReceivedRequest> requests;
  std::vector<std::weak_ptr<BannerView>> banners;
  std::unique_ptr<RewardedVideo> rewarded = std::make_unique<RewardedVideo>();

  // The full-screen ad: at most one at a time.
  std::weak_ptr<InterstitialAd> fs_interstitial;
  bool fs_rewarded = false;
  double fs_video_ends = 0;
  bool fs_video_done = false;  // the showing rewarded video has granted its reward
  std::uint64_t fs_seq = 0;  // which showing a delayed close or reward belongs to

  std::uint64_t rng = 0x9E3779B97F4A7C15ull;  // failure draws; fixed seed

  static NetworkState& get();
};

namespace detail {

/// The engine's unscaled clock (0 without an engine).
double now();
void record(LogEntry::Kind kind, const std::string& unit, const char* what);
void record_request(LogEntry::Kind kind, const std::string& unit, const AdRequest& r);

/// Runs `fn` on the main thread at the first frame at least `seconds` of
/// engine real time from now (0: the next frame). Dropped at the run-wide reset.
void after(double seconds, std::function<void()> fn);
inline void soon(std::function<void()> fn) { after(0, std::move(fn)); }

/// Decides a load's answer now (fill, failures) and hands it to `done` on
/// the main thread after the latency: nothing for an ad, else the error.
void answer_load(std::function<void(std::optional<AdError>)> done);

bool fullscreen_busy();
/// Ends the rewarded video's showing (its close), if it is showing.
void close_rewarded();

}  // namespace detail
}  // namespace nl::ads
