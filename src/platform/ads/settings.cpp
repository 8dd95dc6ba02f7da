#include <algorithm>
#include <cmath>

#include "platform/ads/ads.hpp"
#include "platform/scene_data/loader.hpp"

namespace nl::ads {
namespace {
// config.json is checked when it is read; these guard what reaches the
// network from anywhere else (a test, a hand-built content root).
double seconds_or(double v, double def) { return std::isfinite(v) && v >= 0 ? v : def; }
}  // namespace

NetworkSettings NetworkSettings::from_config() {
  NetworkSettings s;
  s.fill = config_bool("ads.fill", s.fill);
  s.latency = seconds_or(config_number("ads.latency_seconds", s.latency), s.latency);
  double rate = config_number("ads.failure_rate", s.failure_rate);
  s.failure_rate = std::isfinite(rate) ? std::clamp(rate, 0.0, 1.0) : 0.0;
  s.reward.type = config_string("ads.reward.type", s.reward.type);
  double amount = config_number("ads.reward.amount", s.reward.amount);
  s.reward.amount = std::isfinite(amount) ? amount : s.reward.amount;
  s.video_seconds = seconds_or(config_number("ads.video_seconds", s.video_seconds), s.video_seconds);
  s.interstitial_seconds =
      seconds_or(config_number("ads.interstitial_seconds", s.interstitial_seconds), s.interstitial_seconds);
  return s;
}

NetworkSettings& NetworkSettings::override_with(std::optional<bool> f, std::optional<double> latency_s) {
  if (f) fill = *f;
  if (latency_s) latency = seconds_or(*latency_s, latency);
  return *this;
}

}  // namespace nl::ads
