#pragma once
// The consent question on the first scene: asked once per installation, the
// answer stored and handed to the ad service, then on to the next scene. In
// later scenes the same behaviour only shows the privacy button.
#include <optional>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class UserConsentManager : public nl::Behaviour {
 public:
  /// The command line's --consent: the answer given to the question when it
  /// is asked (the app sets it; it lasts for the process). A stored answer wins.
  static std::optional<bool> preset_answer;

  nl::Ref<nl::SceneObject> TermsPanel;
  nl::Ref<nl::SceneObject> PrivacyButton;
  nl::Ref<nl::SceneObject> Background;

  void on_start() override;

  void OnClickYes();
  void OnClickNo();
  /// Initializes the ads, then Loading 5 s of game time later.
  void LoadNextScene();
  /// Initializes the ads and loads the scene after the active one.
  void Loading();
  /// The privacy button: opens the configured privacy page.
  void OnClickPrivacy();

 private:
  static bool on_first_scene();
  static void initialize_ads();
  static void log_consent();
  nl::Routine after(double seconds, void (UserConsentManager::*step)());
};
