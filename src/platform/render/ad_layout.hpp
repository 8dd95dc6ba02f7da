#pragma once
// Where the simulated ad network's test ads sit on a screen: banners at
// their anchor and size, the full-screen ad with its close button. The
// drawing and the window's pointer both use it, so a click lands on what is
// drawn. Any unit works for the screen (pixels, window points): every rect
// scales with it.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ads/ads.hpp"
#include "platform/render/ui_layout.hpp"

namespace nl {

/// Screen units per density-independent unit of an ad size: a 1280x720
/// screen is 480 units tall in those, like a large phone held sideways.
float ad_unit_scale(glm::vec2 screen);

/// The rect of an ad of `size` anchored at `position` on `screen`.
UiRect banner_rect(ads::AdSize size, ads::AdPosition position, glm::vec2 screen);

struct BannerOnScreen {
  std::string unit;
  ads::AdSize size;
  UiRect rect;
};

struct FullscreenOnScreen {
  enum class Kind { None, Interstitial, Rewarded };
  Kind kind = Kind::None;
  std::string unit;
  UiRect screen;
  /// The creative in the middle (a click on it goes to the advertiser).
  UiRect card;
  /// Where the close button is, or the countdown while the video still plays.
  UiRect corner;
  /// The close button is there: always for an interstitial, for the rewarded
  /// video once it has granted its reward.
  bool closable = false;
  /// The rewarded video's countdown, whole seconds rounded up; 0 once it has ended.
  int seconds_left = 0;
  /// How much of the video has played, 0..1.
  float played = 0;
};

struct AdsOnScreen {
  std::vector<BannerOnScreen> banners;  // in the network's order; later ones on top
  FullscreenOnScreen fullscreen;
};

/// What the network shows now, laid out on `screen`.
AdsOnScreen layout_ads(glm::vec2 screen);

}  // namespace nl
