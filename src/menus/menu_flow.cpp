// The menu's life cycle and screen graph: start-up and the entry screen, the
// way through mode, level or difficulty, environment and vehicle, the back
// controls, the loading bar, the back key and the exit confirmation.
#include "audio/sound_manager_script.hpp"
#include "menus/menu_ads.hpp"
#include "menus/menu_common.hpp"
#include "menus/menus_script_handler.hpp"
#include "menus/vehicle_selection.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/statics.hpp"
#include "platform/services/services.hpp"
#include "saved-state/game_constant.hpp"

nl::Ref<Menus_Script_Handler> Menus_Script_Handler::msh;

namespace {

// Clearing msh matters because on_create registers a handler only when msh is empty; a leftover
// reference would keep the next menu from registering itself.
const nl::StaticReset reset_msh([] { Menus_Script_Handler::msh.reset(); });

using menus::click;
using menus::set_active;
using Placement = menus::ads::Placement;

constexpr double kLoadingScreenSeconds = 1.0;
constexpr double kModeNoticeSeconds = 2.0;
constexpr double kSlidingSoundDelay = 1.0;
constexpr const char* kGameplayScene = "Level1";

}  // namespace

// Life cycle -------------------------------------------------------------------

void Menus_Script_Handler::on_create() {
  // Overrides whatever value the scene gave the field, since on_frame starts filling the bar as
  // soon as this is false.
  leveload = true;
  if (!msh) msh = this;
  // The loading bar advances on game time, so a scale left at 0 would keep it from ever filling.
  engine().time().set_scale(1);
  apply_store_variant();
  build_level_list();
  menus::ads::request_and_show_default_banner();
}

void Menus_Script_Handler::on_enable() {
  // The subscription lasts only while the handler is enabled. Opening the garage disables this
  // handler, and the garage then takes rewarded videos through a subscription of its own.
  reward_subscription_ = menus::ads::on_rewarded_video_complete(*this, [this] { RewardedVideoComplete(); });
}

void Menus_Script_Handler::on_disable() { reward_subscription_.reset(); }

void Menus_Script_Handler::on_start() {
  nl::Prefs& prefs = engine().prefs();
  if (auto* sm = SoundManager_Script::_instance.get()) sm->playMusic_Sound(sm->mmSound);
  // Without a saved choice this selects 3, the medium level, and stores it. A saved value outside
  // 2 to 4 is ignored by changeQuality_Settings.
  changeQuality_Settings(prefs.get_int("Quality", 3));
  start(loadingScreen());

  // The home flag wins if both are set. If neither is, no entry screen is activated here and the
  // active states from the scene stand.
  if (GameConstant::isHomeScreen) {
    set_active(main_menu_screen, true);
  } else if (GameConstant::isModeScreen) {
    set_active(modeScreen, true);
    levelCheck();
  }

  if (auto* sm = SoundManager_Script::_instance.get()) {
    sm->playMusic_Sound(sm->mmSound);
    // A sound manager kept from an earlier scene knows nothing of this menu's sliders, so both
    // directions are joined here: the manager receives the sliders, and the sliders' change
    // actions are pointed at the manager.
    sm->volumeSilder = volumeSilder_ref;
    sm->musicSilder = musicSilder_ref;
    aim_sliders_at(*sm);
    // The saved music volume replaces the fixed one the music starts at.
    sm->set_AudioListinerVolume(prefs.get_float("savedVolume", 1.0f));
    sm->set_AudioListinerMusic(prefs.get_float("savedMusicVolume", 1.0f));
  }
}

void Menus_Script_Handler::on_frame() {
  if (leveload) return;
  // The image itself holds the progress between frames, so a load continues from whatever fill it
  // has. From 0, at 0.05 per second, the bar needs 20 seconds of game time to reach 1.
  float fill = loadimage ? loadimage->fill_amount : fallback_fill_;
  fill += engine().time().delta() * kLoadingFillPerSecond;
  if (loadimage)
    loadimage->fill_amount = fill;
  else
    fallback_fill_ = fill;
  if (fill >= 1.0f) {
    engine().scenes().load(kGameplayScene);
    // Stops the next frames from requesting the scene again while the bar is still full.
    leveload = true;
  }
}

void Menus_Script_Handler::after_frame() {
  // The key only opens the confirmation; yes() quits and no() closes it again.
  if (!inLevelSelection && engine().input().key_down(nl::Key::Back)) set_active(exit, true);
}

void Menus_Script_Handler::aim_sliders_at(SoundManager_Script& live) {
  // The scene can only name the sound manager that came with it, which is a
  // duplicate (and gone) whenever an earlier scene brought the live one.
  for (nl::Slider* slider : {volumeSilder_ref.get(), musicSilder_ref.get()}) {
    if (!slider) continue;
    nl::SceneObject* target = slider->on_change.target.get();
    // Only a target that carries a SoundManager_Script is replaced. A slider with no target, or
    // one aimed at something else, keeps its setting.
    if (target && target->get_component<SoundManager_Script>()) slider->on_change.target = &live.object();
  }
}

// Being a routine, it does not hold up on_start, which goes on to activate the entry screen and
// set the volumes during the wait.
nl::Routine Menus_Script_Handler::loadingScreen() {
  nl::log::info("Banner Call Sent Now Show Ad = Banner");
  set_active(loadingScreenObject, true);
  co_await nl::seconds(kLoadingScreenSeconds);
  set_active(loadingScreenObject, false);
}

nl::Routine Menus_Script_Handler::modeUnlockNotice() {
  set_active(modeunlockDilague, true);
  co_await nl::seconds(kModeNoticeSeconds);
  set_active(modeunlockDilague, false);
}

nl::Routine Menus_Script_Handler::slidingSound() {
  co_await nl::seconds(kSlidingSoundDelay);
  menus::sliding_sound();
}

// Mode --------------------------------------------------------------------------

void Menus_Script_Handler::playButton() {
  menus::ads::show_big_banner();
  click();
  set_active(modeScreen, true);
  set_active(main_menu_screen, false);
  levelCheck();
}

void Menus_Script_Handler::SinglePlayer_Mode() {
  // 0 here and 1 in MultiPlayer_Mode. The garage reads this later: with 0 its select button starts
  // the load directly, otherwise the character presentation comes first.
  engine().prefs().set_int(GameConstant::ModePref, 0);
  click();
  scroll_level_list();
  set_active(level_selection, true);
  inLevelSelection = true;
  level_selection_initaliztion();
  set_active(modeScreen, false);
  set_active(main_menu_screen, false);
  menus::ads::interstitial(Placement::Selection);
  start(slidingSound());
}

// Opens the level list as SinglePlayer_Mode does, but leaves out the stored mode, the click, the
// interstitial and the sliding sound.
void Menus_Script_Handler::DataIatialize() {
  scroll_level_list();
  set_active(level_selection, true);
  inLevelSelection = true;
  set_active(modeScreen, false);
  set_active(main_menu_screen, false);
  level_selection_initaliztion();
}

void Menus_Script_Handler::MultiPlayer_Mode() {
  engine().prefs().set_int(GameConstant::ModePref, 1);
  click();
  // The cached count: refreshed whenever the mode screen or level list opens.
  if (playerPrefUnlockValue >= 2) {
    set_active(DifficultiScreen, true);
    set_active(multiplayerCardLock, false);
    set_active(modeScreen, false);
    set_active(main_menu_screen, false);
  } else {
    // With a count of 0 or 1 the mode screen stays up and the notice is shown over the two
    // seconds; from 2 on, the difficulty screen opens instead.
    start(modeUnlockNotice());
  }
  menus::ads::interstitial(Placement::Selection);
}

// Difficulty and environment ---------------------------------------------------------

namespace {

// The shared step behind the three opponent buttons: stores 0, 1 or 2, then moves on to the
// environment screen, whose buttons end in environment_choice.
void opponent(Menus_Script_Handler& h, std::int32_t difficulty) {
  click();
  h.engine().prefs().set_int(GameConstant::Deficulti, difficulty);
  set_active(h.worldScreen, true);
  set_active(h.DifficultiScreen, false);
}

}  // namespace

void Menus_Script_Handler::Easy_Opponent() { opponent(*this, 0); }
void Menus_Script_Handler::Normal_Opponent() { opponent(*this, 1); }
void Menus_Script_Handler::Expert_Opponent() { opponent(*this, 2); }

void Menus_Script_Handler::environment_choice(std::int32_t season) {
  click();
  engine().prefs().set_int(GameConstant::Season, season);
  // This disables the handler part-way through, but the lines below still run because they belong
  // to the same plain call.
  VehicleSelection();
  set_active(worldScreen, false);
  menus::ads::interstitial(Placement::Selection);
}

void Menus_Script_Handler::ForestSelect() { environment_choice(0); }
void Menus_Script_Handler::DesertSelect() { environment_choice(1); }
void Menus_Script_Handler::SnowSelect() { environment_choice(2); }

// Hands control to the garage component on the same object. While this handler is disabled its
// frame hooks rest, so neither the loading bar nor the back key is served until SelectButton or
// back() in the garage enables it again.
void Menus_Script_Handler::VehicleSelection() {
  click();
  // The leading :: is needed, since inside this class the plain name means the method.
  if (auto* garage_screen = get_component<::VehicleSelection>())
    garage_screen->set_enabled(true);
  else
    nl::log::warn("Menus_Script_Handler: no VehicleSelection on the menu handler's object");
  set_enabled(false);
  set_active(vehicleSelection, true);
  set_active(garage, true);
  set_active(level_selection, false);
  // Ours even while disabled: it still plays.
  start(slidingSound());
}

// Back controls --------------------------------------------------------------------------

void Menus_Script_Handler::backButton() {
  click();
  set_active(main_menu_screen, true);
  set_active(level_selection, false);
  set_active(worldScreen, false);
  set_active(modeScreen, false);
  set_active(vehicleSelection, false);
  // Gives the back key its exit dialog again after the level list had blocked it.
  inLevelSelection = false;
  menus::ads::interstitial(Placement::Mode);
}

void Menus_Script_Handler::backlevelButton() { backButton(); }

void Menus_Script_Handler::backforlevel() {
  click();
  set_active(level_selection, true);
  set_active(main_menu_screen, false);
  set_active(worldScreen, false);
  set_active(modeScreen, false);
  set_active(vehicleSelection, false);
  inLevelSelection = false;
  menus::ads::interstitial(Placement::Mode);
}

// Returns to the mode screen from the level list, the environment screen or the difficulty screen,
// and so closes all three.
void Menus_Script_Handler::backmyself() {
  click();
  set_active(modeScreen, true);
  set_active(main_menu_screen, false);
  set_active(level_selection, false);
  set_active(worldScreen, false);
  set_active(DifficultiScreen, false);
  inLevelSelection = false;
  menus::ads::interstitial(Placement::Mode);
}

void Menus_Script_Handler::backads() { menus::ads::interstitial(Placement::Mode); }

// Loading and leaving ------------------------------------------------------------------------

void Menus_Script_Handler::GamePlaySceneLoad() {
  set_active(loadingScreenObject, true);
  // Nothing is loaded at this point. Clearing the flag lets on_frame fill the bar and request the
  // gameplay scene once it is full, which needs this handler to be enabled.
  leveload = false;
}

void Menus_Script_Handler::no() { set_active(exit, false); }

void Menus_Script_Handler::yes() { nl::services::quit(); }
