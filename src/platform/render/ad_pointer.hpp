#pragma once
// The pointer and the back key on the test ads, ahead of the game: a press
// that starts on an ad belongs to the ad, and while a full-screen ad covers
// the screen nothing reaches the game beneath it.
//
// A release over the press's own target acts: the close button closes the
// full-screen ad, its creative or a banner counts as a click on the ad.
// Back closes a full-screen ad that can be closed (an interstitial at any
// time, the rewarded video once it has paid its reward); while the video
// still plays, back does nothing, as there is no skipping it.
#include <string>

#include <glm/vec2.hpp>

namespace nl {

class AdPointer {
 public:
  /// A pointer down at `p` on a screen of `screen` (same units). True: the ads take it.
  bool press(glm::vec2 p, glm::vec2 screen);
  /// A pointer up. True: it ends a press the ads took (the game never saw that press).
  bool release(glm::vec2 p, glm::vec2 screen);
  /// The back key went down. True: a full-screen ad is up and took it.
  bool back();
  /// A full-screen ad covers the screen: keys and the gamepad are not the game's.
  static bool covering();
  /// What of the ads a press at `p` reaches: "ad:interstitial:close",
  /// "ad:rewarded:creative", "ad:rewarded:screen" (the rest of a full-screen
  /// ad, the countdown included), "ad:banner:UNIT"; "" for none.
  static std::string target_name(glm::vec2 p, glm::vec2 screen);

 private:
  enum class Target { None, Close, Creative, Backdrop, Banner };
  static Target target_at(glm::vec2 p, glm::vec2 screen, std::string& banner);
  bool held_ = false;
  Target held_target_ = Target::None;
  std::string held_banner_;
};

}  // namespace nl
