#pragma once
// The placement settings that callers of the ad service pass in: ad-unit ids,
// banner sizes and positions, and the player's consent. The account values
// (application id, units, test device) come from config.json's "ads" section.
#include <string>

#include "platform/ads/ads.hpp"

struct MediationSettings {
  static std::string applicationId;
  static nl::ads::AdPosition bannerPosition;
  static nl::ads::AdSize bannerSize;
  static std::string bannerAdUnitId;
  static std::string interOnModeSelection;
  static std::string interOnSelectionAdUnitId;
  static std::string rewardedAdUnitId;
  static std::string ExtraBigbannerLeftAdUnitId;
  static std::string ExtraBigbannerRightAdUnitId;
  static nl::ads::AdPosition ExtraBannerPositionLeft;
  static nl::ads::AdPosition ExtraBannerPositionright;
  static nl::ads::AdSize ExtraBigBannerSize;
  static nl::ads::AdSize ExtraBigBannerSizeSmall;
  static nl::ads::AdSize BannerGamePlay;
  /// The player agreed to personalised advertising (the consent screen sets it).
  static bool userConsent;
  /// The one test device every ad request names beside the emulator.
  static std::string testDeviceId;

  /// Reads the account values from the run's config.json; keys that are
  /// missing leave the value empty.
  static void load_config();
  /// Reads them once per run, as soon as the run has its content (the ad
  /// service and the gameplay scene ask before they use them).
  static void ensure_loaded();
};
