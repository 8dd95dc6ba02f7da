#pragma once
// The gameplay scene's controller: one per Level1 scene, reached through
// `gsh`. Its operations are split by concern over several files:
//   level_startup.cpp      start-up, environment, loading frame, countdown, objectives
//   level_outcome.cpp      the three outcome dialogs, stars, XP, rating prompt, Next
//   level_controls.cpp     back key, pause, resume, restart, home, steering, camera, reset
//   rewarded_continue.cpp  ad set-up, the rewarded continue and double XP, addcalling
//   gameplay_script_handler_registration.cpp  the field and operation table
//
// Field names are the scene's (and the console's) names for them, quirks
// included. Every bool starts false; the scene sets the references.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/render/scene_settings.hpp"
#include "platform/scene_data/color.hpp"
#include "platform/ui/ui.hpp"

class LevelViewModel_Handler;
class starFxController;
class TimeScript;
namespace nl {
class TrafficSpawner;
class VehicleController;
class RigidBody;
}  // namespace nl
namespace nl::ads {
class RewardedVideo;
struct Reward;
}  // namespace nl::ads

class Gameplay_Script_Handler : public nl::Behaviour {
 public:
  /// The live controller of the current gameplay scene (empty outside it).
  static nl::Ref<Gameplay_Script_Handler> gsh;
  /// The "frozen" time scale behind dialogs: not 0, so frame-based dialog
  /// animations and game-time waits still make (tiny) progress.
  static constexpr float kFrozenTimeScale = 0.00001f;

  // Level and vehicle ---------------------------------------------------------
  nl::Ref<nl::SceneObject> totalLevels_Parent;
  /// The levels parent's children in order; the index is the level number.
  std::vector<nl::Ref<nl::SceneObject>> totalLevels;
  std::int32_t selectedLevel_Prefs = 0;
  /// Allowed seconds of career level n at entry n - 1.
  std::vector<std::int32_t> timeAllow;
  /// The player's vehicles, by vehicle index.
  std::vector<nl::Ref<nl::SceneObject>> VehicleNo;
  nl::Ref<nl::SceneObject> Player;
  nl::Ref<nl::TrafficSpawner> trafficSpawner;

  // Play screen -----------------------------------------------------------------
  nl::Ref<nl::SceneObject> loadingScreenObject;
  /// Children 0, 1, 2 are the three countdown pictures.
  nl::Ref<nl::SceneObject> countDown;
  nl::Ref<nl::SceneObject> engineButton;
  nl::Ref<nl::SceneObject> gp_1, gp_2, gp_3;
  /// Its first child carries the level timer.
  nl::Ref<nl::SceneObject> timeBar;
  /// The race progress bars; the parent of player_DistanceFiller is the progress panel.
  nl::Ref<nl::Image> player_DistanceFiller, enemy_DistanceFiller;
  /// Its parent is the health panel, never shown.
  nl::Ref<nl::Image> healthFiller;
  nl::Ref<nl::SceneObject> objective_dailoug;
  nl::Ref<nl::Text> objectives;
  bool showingPrimaryObjectives = false;
  nl::Ref<nl::SceneObject> driveControls;
  nl::Ref<nl::SceneObject> DriveCanvas, steeringButton, tiltButton, arrowButton;
  nl::Ref<nl::SceneObject> driveCamera;

  // Environments ------------------------------------------------------------------
  nl::Ref<nl::Material> forestSkybox, desertSkybox, snowSkybox;
  nl::Ref<nl::Light> forestlight, desertlight, snowlight;
  nl::Color fogcolor_forest, fogcolor_desert, fogcolor_snow;

  // Outcome -------------------------------------------------------------------------
  /// Set by the first outcome dialog of the level; later ones do nothing.
  bool level_complete_or_fail_event = false;
  /// Debug triggers: set them while the game runs to end the level.
  bool level_complete_test = false, level_fail_test = false;
  bool rank_first = false, beat_player = false, secondposToFail = false, timeoverToFail = false, hit_hurdle = false;
  /// Scene settings: when set, the countdown hands control over at once and a
  /// time-over fails the level without a continue offer.
  bool isRewardedVideo_hit = false, isRewardedVideo_timeover = false;
  /// The XP total the label shows while it counts up (the store already holds the award).
  std::int32_t xp = 0;
  nl::Ref<starFxController> stars;
  nl::Ref<nl::Text> Xptext;
  nl::Ref<nl::SceneObject> level_fail, hitReason, timeoverReason, secondReason;
  nl::Ref<nl::SceneObject> level_complete_canvas, primary_Canvas;
  nl::Ref<nl::SceneObject> rank_first_image, rank_second_image;
  nl::Ref<nl::SceneObject> rate_us_dialoug, watchVideo_reward_doublexp;
  nl::Ref<nl::SceneObject> pause_dailoug;

  // Rewarded continue -------------------------------------------------------------------
  nl::Ref<nl::SceneObject> RewardedVideoDialogue_timeover;
  nl::Ref<nl::Image> timerFiller_sprite;
  /// The ad network's one rewarded video; it outlives the scene (not owned).
  nl::ads::RewardedVideo* rewardBasedVideo = nullptr;
  /// The kind of reward the last offer button asked for.
  bool isDamage_Reward = false, isTime_Reward = false, idDoubleXP_Reward = false;

  // Nitro boost ----------------------------------------------------------------------------
  nl::Ref<nl::Image> nosfilling;
  /// True while a boost runs; the vehicles' nitro step writes it.
  bool isNosActive = false;
  nl::Ref<nl::SceneObject> blurImage, slowMoButton;

  // Engine hooks ----------------------------------------------------------------------------
  void on_create() override;  // the start-up sequence
  void after_frame() override;  // back key and debug triggers
  void on_destroy() override;

  // Start-up and environment (level_startup.cpp) --------------------------------------------
  void loadNextLevel(std::int32_t levelNumber);
  nl::Routine loadScreenDisplay();
  nl::Routine counting();
  nl::Routine disable_game_play_buttons_on_start(float disable_time);
  void StartEngine();
  void ForestScene();
  void DesertScene();
  void SnowScene();
  void showPrimaryObjectives();
  void initializeObjective_Text();
  void showSecondaryObjectives(std::int32_t temp);
  void initializeObjective_Text_2(std::int32_t temp);
  void Ok_dailoug_pressed();
  /// The view model of the active level; nullptr when there is none.
  LevelViewModel_Handler* returnCurrentLevelViewModel();
  void hide_all_game_play_buttons();
  void show_all_game_play_buttons();
  void DriveControlsActive();
  void DriveControlsDeActive();

  // Outcome, stars and XP (level_outcome.cpp) ---------------------------------------------------
  void level_complete_dailoug();
  void level_complete_dailoug_Multiple();
  void level_fail_dailoug();
  void StarsCalculation();
  void XpCalculate();
  nl::Routine XpCalculateAnim();
  nl::Routine delayedTimeScaler_CompleteFail();
  void next_button_pressed();
  void rateUSButton();
  void not_now_rate();
  void dont_like_rate();

  // In-level controls, pause and exits (level_controls.cpp) ---------------------------------------
  void pause_game_play();
  void resume_game_play();
  void restart_game_play();
  void home();
  void ArrowsControlsActive();
  void TiltControlsActive();
  void SteeringControlsActive();
  void ChangeCameraButton();
  void ResetCarButton();
  void promoGame1();
  void promoGame2();
  void promoGame3();
  nl::Routine delayedTimeScaler_Pause();

  // ==== Rewarded continue, ad set-up and addcalling (rewarded_continue.cpp) ====
  // Owned by the rewarded-continue work: its operations, event handlers,
  // subscriptions and the before-first-frame ad set-up are declared here.
  void addcalling();
  /// The ad set-up before the first frame: the standard banner, the network,
  /// this controller's handlers on the shared video, the first load.
  void on_start() override;
  void RequestRewardBasedVideo();
  void RewardedAd();
  void WatchVideoClicked_Time();
  void WatchVideoClicked_DoubleXp();
  void RespawnAfterReward_Time();
  void RespawnAfterReward_Hit();
  void AfterReward_DoubleXP();
  void RewardedVideoComplete();
  void CrossButton();
  /// The shared video's events (the sender is always the one video).
  void HandleRewardBasedVideoRewarded(const nl::ads::Reward& args);
  void HandleRewardBasedVideoCompleted();
  void HandleRewardBasedVideoClosed();

 private:
  // Die with this controller, so a video watched in a later scene never reaches it.
  std::vector<nl::Subscription> rewarded_video_handlers_;

 public:
  // ==== end of the rewarded continue section ====

  // Helpers shared by the files above ----------------------------------------------------------------
  /// The vehicle controller of the player's vehicle, or nullptr.
  nl::VehicleController* player_vehicle() const;
  /// The rigid body of the player's vehicle, or nullptr.
  nl::RigidBody* player_body() const;
  /// The level timer on the first child of timeBar, or nullptr.
  TimeScript* level_timer() const;
  /// The sound manager's click, when there is a sound manager.
  static void click();
  /// Whether the saved mode is the race against the rival.
  bool race_mode() const;

 private:
  void apply_environment(std::int32_t area, const nl::Ref<nl::Material>& sky, const nl::Ref<nl::Light>& light,
                         const nl::Color& fog);
  void let_opponent_drive();
  /// The level child to play when `wanted` names no playable level child.
  std::int32_t nearest_level(std::int32_t wanted, bool race) const;
  /// What one step of the XP count adds: the level's award is eleven of them.
  std::int32_t xp_step() const;

  // The frame the scene was built in: the creation step counts as part of
  // the scene's first frame.
  std::uint64_t created_frame_ = 0;
  // Pause slow-downs not yet run, so a resume can call them off.
  std::vector<nl::RoutineId> pending_pauses_;
  // The XP count on the label, so a second award restarts it.
  std::optional<nl::RoutineId> xp_count_;
};
