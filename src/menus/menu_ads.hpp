#pragma once
// The menu's calls into the ad service, each skipped when there is none.
// The menu never waits for an ad or reads a result.
#include <functional>

#include "platform/engine/events.hpp"

namespace menus::ads {

/// The interstitial units the menu shows at.
enum class Placement { Selection, Mode };

/// The default banner: request, then show.
void request_and_show_default_banner();
/// The default banner: request only.
void request_default_banner();
void show_big_banner();
/// Requests the preloaded interstitial of `p` and shows it.
void interstitial(Placement p);
/// Requests the rewarded video and shows it.
void rewarded_video();
/// Runs `handler` on every rewarded video watched to its reward, until the
/// subscription is dropped or `owner` is gone. Empty when there is no ad service.
nl::Subscription on_rewarded_video_complete(const nl::Lifetime& owner, std::function<void()> handler);

}  // namespace menus::ads
