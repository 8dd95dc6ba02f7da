/*
 * Turns the ad network's current state into rectangles, worked out afresh on each call with
 * nothing kept in between. layout_ads places the banners through banner_rect, then splits the text
 * naming the full-screen ad into kind and unit and adds its card, corner and video progress. Ad
 * units become screen units through ad_unit_scale, while the card takes a fixed share of the
 * screen.
 */
#include "platform/render/ad_layout.hpp"

#include <algorithm>
#include <cmath>

namespace nl {
namespace {

constexpr float kScreenHeightInAdUnits = 480;
constexpr float kCornerSize = 44;   // the close button, in ad units
constexpr float kCornerInset = 12;

}  // namespace

float ad_unit_scale(glm::vec2 screen) { return ui_scale(screen) * (kUiReference.y / kScreenHeightInAdUnits); }

UiRect banner_rect(ads::AdSize size, ads::AdPosition position, glm::vec2 screen) {
  const float k = ad_unit_scale(screen);
  // A negative size counts as zero, so the rect cannot turn inside out. On a 1280x720 screen k is
  // 1.5: a 320x50 banner at Top becomes 480x75 with its left edge at 400.
  const glm::vec2 s{static_cast<float>(std::max(0, size.width)) * k, static_cast<float>(std::max(0, size.height)) * k};
  float x = (screen.x - s.x) / 2, y = 0;
  switch (position) {
    case ads::AdPosition::Top: break;
    case ads::AdPosition::Bottom: y = screen.y - s.y; break;
    case ads::AdPosition::TopLeft: x = 0; break;
    case ads::AdPosition::TopRight: x = screen.x - s.x; break;
    case ads::AdPosition::BottomLeft: x = 0, y = screen.y - s.y; break;
    case ads::AdPosition::BottomRight: x = screen.x - s.x, y = screen.y - s.y; break;
    case ads::AdPosition::Center: y = (screen.y - s.y) / 2; break;
  }
  return {{x, y}, {x + s.x, y + s.y}};
}

AdsOnScreen layout_ads(glm::vec2 screen) {
  AdsOnScreen out;
  for (const ads::VisibleBanner& b : ads::visible_banners())
    out.banners.push_back({b.unit, b.size, banner_rect(b.size, b.position, screen)});

  const std::string fs = ads::fullscreen();
  if (fs.empty()) return out;
  FullscreenOnScreen& f = out.fullscreen;
  const auto colon = fs.find(':');
  f.kind = fs.starts_with("rewarded:") ? FullscreenOnScreen::Kind::Rewarded : FullscreenOnScreen::Kind::Interstitial;
  f.unit = colon == std::string::npos ? std::string() : fs.substr(colon + 1);
  f.screen = {{0, 0}, screen};
  const float k = ad_unit_scale(screen);
  const glm::vec2 card_size{screen.x * 0.7f, screen.y * 0.64f};
  f.card.min = (screen - card_size) / 2.0f;
  f.card.max = f.card.min + card_size;
  const float c = kCornerSize * k, inset = kCornerInset * k;
  f.corner = {{screen.x - inset - c, inset}, {screen.x - inset, inset + c}};
  if (f.kind == FullscreenOnScreen::Kind::Interstitial) {
    f.closable = true;
    return out;
  }
  const double left = ads::video_seconds_left();
  const double total = ads::settings().video_seconds;
  f.closable = ads::video_finished();
  // The tiny subtraction keeps rounding noise just above 3 from showing as 4, while 4.2 still
  // shows 5. The floor of 1 leaves 0 to mean finished.
  f.seconds_left = f.closable ? 0 : std::max(1, static_cast<int>(std::ceil(left - 1e-9)));
  // A total of zero is caught before the division and reads as fully played.
  f.played = f.closable || total <= 0 ? 1.0f : static_cast<float>(std::clamp(1.0 - left / total, 0.0, 1.0));
  return out;
}

}  // namespace nl
