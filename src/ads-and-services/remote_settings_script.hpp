#pragma once
// Fetches the remote settings when its scene starts and turns the remote
// "ShowAdsAndroid" into the ad master switch "RemoteConfigCheck". Only a
// successful fetch changes the switch; a failed, throttled or pending one
// keeps the stored value, and so does a remote value that is no boolean
// (remote_settings::as_bool says what reads as one).
#include <string>

#include "platform/engine/component.hpp"
#include "platform/services/remote_settings.hpp"

class RemoteSettingsScript : public nl::Behaviour {
 public:
  /// Until the check answers: unavailable for another reason.
  nl::remote_settings::DependencyStatus dependencyStatus = nl::remote_settings::DependencyStatus::UnavailableOther;
  bool remoteSettingsInitialized = false;

  void on_start() override;
  void on_frame() override;
  void on_destroy() override;

  void FetchDataAsync();
  void FetchComplete(const nl::remote_settings::FetchTask& fetchTask);
  void DisplayData();
  void DebugLog(const std::string& s);

 private:
  void InitializeRemoteSettings();
};
