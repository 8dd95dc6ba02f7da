/*
 * Matches the pointer and the back key against a fresh layout of the ads at each event, so no
 * rectangle is remembered. press stores the target it hit, and release acts only if target_at
 * finds the same one again. A full-screen ad hides the banners from the test.
 */
#include "platform/render/ad_pointer.hpp"

#include "platform/ads/ads.hpp"
#include "platform/render/ad_layout.hpp"

namespace nl {

bool AdPointer::covering() { return !ads::fullscreen().empty(); }

AdPointer::Target AdPointer::target_at(glm::vec2 p, glm::vec2 screen, std::string& banner) {
  const AdsOnScreen on = layout_ads(screen);
  const FullscreenOnScreen& f = on.fullscreen;
  if (f.kind != FullscreenOnScreen::Kind::None) {
    // The corner comes before the card, so the close button wins where they overlap. Until the ad
    // is closable the corner is no target of its own.
    if (f.closable && f.corner.contains(p)) return Target::Close;
    return f.card.contains(p) ? Target::Creative : Target::Backdrop;
  }
  // Later banners are drawn on top, so the search runs from the last to the first.
  for (auto it = on.banners.rbegin(); it != on.banners.rend(); ++it) {
    if (!it->rect.contains(p)) continue;
    banner = it->unit;
    return Target::Banner;
  }
  return Target::None;
}

std::string AdPointer::target_name(glm::vec2 p, glm::vec2 screen) {
  std::string banner;
  const Target t = target_at(p, screen, banner);
  if (t == Target::None) return "";
  if (t == Target::Banner) return "ad:banner:" + banner;
  const std::string kind = ads::fullscreen().starts_with("rewarded:") ? "ad:rewarded:" : "ad:interstitial:";
  return kind + (t == Target::Close ? "close" : t == Target::Creative ? "creative" : "screen");
}

bool AdPointer::press(glm::vec2 p, glm::vec2 screen) {
  std::string banner;
  const Target t = target_at(p, screen, banner);
  held_ = t != Target::None;
  held_target_ = t;
  held_banner_ = banner;
  return held_;
}

bool AdPointer::release(glm::vec2 p, glm::vec2 screen) {
  if (!held_) return false;
  held_ = false;
  std::string banner;
  const Target t = target_at(p, screen, banner);
  // Sliding off the target, or an ad changing under the pointer, cancels the action; the release
  // is still consumed because the press was.
  if (t != held_target_ || banner != held_banner_) return true;
  switch (t) {
    case Target::Close: ads::close_fullscreen(); break;
    case Target::Creative: ads::click_fullscreen(); break;
    case Target::Banner: ads::click_banner(banner); break;
    case Target::Backdrop:
    case Target::None: break;
  }
  return true;
}

bool AdPointer::back() {
  if (!covering()) return false;
  // Whether the ad is closable does not depend on the screen size, so a 1x1 screen will do.
  if (layout_ads({1, 1}).fullscreen.closable) ads::close_fullscreen();
  return true;
}

}  // namespace nl
