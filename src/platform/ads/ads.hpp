#pragma once
// The simulated ad network: banner views, interstitials and one shared
// rewarded video, with the calls and events the game's ad service needs.
//
// Fill, load latency, failures and the reward come from NetworkSettings.
// A load answers after the latency: headless on the engine's unscaled clock
// (so runs repeat exactly), windowed on a worker thread's wall clock. Every
// event reaches game code on the main thread, at the input step of a frame,
// never inside the call that caused it. Events are nl::Event, so a
// subscriber that dropped its Subscription never runs.
//
// Full-screen ads (interstitials, the rewarded video) stay up until
// close_fullscreen() (the window's close button, the console) or, with
// auto_close, for their configured time. A rewarded video grants its reward
// once it has played video_seconds; closed earlier it grants nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/events.hpp"

namespace nl::ads {

/// Width x height in density-independent units.
struct AdSize {
  int width = 320;
  int height = 50;
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// Screen anchors.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* position_name(AdPosition p);

struct AdRequest {
  /// The emulator's test-device marker.
  static constexpr const char* kSimulator = "SIMULATOR";
  std::vector<std::string> test_devices;
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;

  AdRequest& add_test_device(std::string id);
  AdRequest& add_keyword(std::string k);
  AdRequest& add_extra(std::string key, std::string value);
};

struct AdError {
  std::string message;
};

struct Reward {
  std::string type = "coins";
  double amount = 10;
};

struct NetworkSettings {
  /// false: every load fails with "No fill".
  bool fill = true;
  /// Seconds from a load to its answer.
  double latency = 0.5;
  /// Share of loads (0..1) that fail with a network error, drawn from a
  /// fixed-seed sequence so runs repeat.
  double failure_rate = 0;
  Reward reward;
  /// Real seconds a rewarded video plays before it grants the reward.
  double video_seconds = 5;
  /// Real seconds an interstitial stays up when closed automatically.
  double interstitial_seconds = 2;
  /// Full-screen ads close by themselves (headless runs and console scripts);
  /// the game in a window turns this off and leaves them to the close button.
  bool auto_close = true;
  /// Wait out load latency on a worker thread's wall clock (windowed runs).
  bool use_worker_thread = false;

  /// The "ads" keys of config.json (fill, latency_seconds, failure_rate,
  /// reward, video_seconds, interstitial_seconds) over the defaults; keys
  /// missing keep their defaults.
  static NetworkSettings from_config();
  /// The command line's --ad-fill and --ad-latency, when given.
  NetworkSettings& override_with(std::optional<bool> fill, std::optional<double> latency);
};

/// What the network did, in order: requests, loads, shows, closes, rewards.
struct LogEntry {
  enum class Kind { Banner, Interstitial, Rewarded };
  Kind kind;
  std::string unit;
  /// "request", "loaded", "failed", "shown", "hidden", "clicked", "closed",
  /// "rewarded", "destroyed".
  std::string what;
  double real_time;  // the engine's unscaled clock
};

struct MediationConsent {
  /// The first partner restricts data collection when set.
  bool restrict_data_processing = false;
  /// The other two partners take a consent flag.
  bool second_partner_consent = false;
  bool third_partner_consent = false;
};

// The network ------------------------------------------------------------------

/// Sets the network's settings for this run. Until it is called the network
/// uses NetworkSettings::from_config(), read at its first use.
void configure(const NetworkSettings& s);
const NetworkSettings& settings();
/// Initializes the network with the application's id (logged; may come more than once).
void initialize(const std::string& application_id);
bool initialized();
const std::string& application_id();
/// Whether the app pauses while a full-screen ad covers it (the app's frame loop honours it).
void set_app_pause_on_background(bool pause);
bool app_pause_on_background();
void set_mediation_consent(const MediationConsent& c);
const MediationConsent& mediation_consent();

const std::vector<LogEntry>& log();
/// Every ad request received, in order, with the unit it was for.
struct ReceivedRequest {
  LogEntry::Kind kind;
  std::string unit;
  AdRequest request;
};
const std::vector<ReceivedRequest>& requests();
/// Units of the banners on screen now (loaded, shown, not destroyed), in creation order.
struct VisibleBanner {
  std::string unit;
  AdSize size;
  AdPosition position;
};
std::vector<VisibleBanner> visible_banners();
/// The full-screen ad on screen now: "" for none, else "interstitial:UNIT" or "rewarded:UNIT".
std::string fullscreen();
/// Seconds of video left while the rewarded video plays (its countdown), else 0.
double video_seconds_left();
/// The rewarded video on screen has played to its end and granted its reward
/// (it may be closed now without losing it).
bool video_finished();
/// Closes the full-screen ad now (its close button).
void close_fullscreen();
/// Told when close_fullscreen() closes an ad while the network does not
/// close ads by itself: the player's close, which a replay records.
std::function<void()>& player_close_observer();
/// A click on the banner of `unit`: it opens, the player leaves the app, comes back and it closes.
void click_banner(const std::string& unit);
/// Stops the worker thread's pending work (before the engine goes).
void shutdown();

/// A click on the full-screen ad: the player leaves the app for the advertiser.
void click_fullscreen();

namespace detail {
void close_rewarded();
}

// Ads --------------------------------------------------------------------------

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> create(std::string unit, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  /// Loads an ad; the banner shows when it has loaded unless hidden.
  void load(const AdRequest& request);
  void show();
  void hide();
  /// Removes it from the screen for good; later calls do nothing.
  void destroy();

  const std::string& unit() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool is_loaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }
  /// On screen: loaded, shown and not destroyed.
  bool visible() const { return loaded_ && shown_ && !destroyed_; }

  Event<> on_loaded;
  Event<const AdError&> on_failed_to_load;
  Event<> on_opening;
  Event<> on_closed;
  Event<> on_left_application;

 private:
  BannerView(std::string unit, AdSize size, AdPosition position);
  friend void click_banner(const std::string&);
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false, shown_ = true, destroyed_ = false, was_visible_ = false;
  std::uint64_t load_seq_ = 0;  // a newer load replaces the answer of an older one
  void note_visibility();
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  static std::shared_ptr<InterstitialAd> create(std::string unit);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  void load(const AdRequest& request);
  bool is_loaded() const { return loaded_ && !destroyed_; }
  /// Shows it full-screen if loaded (and nothing else covers the screen); it is used up.
  void show();
  void destroy();

  const std::string& unit() const { return unit_; }
  bool destroyed() const { return destroyed_; }

  Event<> on_loaded;
  Event<const AdError&> on_failed_to_load;
  Event<> on_opening;
  Event<> on_closed;
  Event<> on_left_application;

 private:
  explicit InterstitialAd(std::string unit) : unit_(std::move(unit)) {}
  friend void close_fullscreen();
  std::string unit_;
  bool loaded_ = false, loading_ = false, destroyed_ = false;
  std::uint64_t load_seq_ = 0;
};

/// The network's one rewarded video, shared by everyone who asks for it.
class RewardedVideo {
 public:
  /// The shared object of this run.
  static RewardedVideo& instance();

  /// Loads a video for `unit`; ignored while one is loading or loaded.
  void load(const AdRequest& request, const std::string& unit);
  bool is_loaded() const { return loaded_; }
  /// Plays the loaded video full-screen.
  void show();
  const std::string& unit() const { return unit_; }

  Event<> on_loaded;
  Event<const AdError&> on_failed_to_load;
  Event<> on_opening;
  Event<> on_started;
  /// The video was watched long enough: the reward with its type and amount.
  Event<const Reward&> on_rewarded;
  /// The video played to its end (right after the reward).
  Event<> on_completed;
  Event<> on_closed;
  Event<> on_left_application;

 private:
  friend void detail::close_rewarded();
  std::string unit_;
  bool loaded_ = false, loading_ = false, showing_ = false, rewarded_ = false;
};

}  // namespace nl::ads
