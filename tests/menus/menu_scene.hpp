/*
 * Stands in for the scene file: a builder callback creates the objects in code and fills in the
 * references that scene data would otherwise supply. The constructor connects an in-memory store,
 * the build list and that callback to the engine, and loading Main_Menu then runs build(). Tests
 * follow a fixed order: construct, set saved values and static settings, call open(), then drive
 * the handler and run frames. Results are read from the handler's fields, the store, the effect
 * channel and the ad request log. Level1 has no content; its builds are only counted.
 */
#pragma once
// A menu scene built in C++: the sound manager, the ad service, the menu
// handler with its garage screen, every screen it drives, N level cards 300
// units apart (each with its lock as first child) and six vehicles.
// Set saved values on `prefs` before open(); open() loads the scene and runs
// its first frame.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "audio/sound_manager_script.hpp"
#include "menus/menus_script_handler.hpp"
#include "menus/states_handler.hpp"
#include "menus/vehicle_selection.hpp"
#include "platform/audio/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/sqlite_prefs.hpp"
#include "platform/ui/ui.hpp"

namespace menus::test {

// Written for designated initializers such as {.levels = 4, .level_list_x = -25}. Fields may be
// left out, but those given must keep the declaration order, so adding or moving a field affects
// the callers.
struct MenuOptions {
  int levels = 9;
  bool sound_manager = true;
  bool home_visible = true;  // the scene's own initial state of the home screen
  float level_list_x = 100;
  // Copied to VehicleSelection::xps, where entry i is the price of vehicle i.
  std::vector<std::int32_t> prices = {0, 1000, 2000, 3000, 4000, 5000};
  /// Stats of vehicle i: (strength, speed, handling, acceleration).
  std::vector<std::array<float, 4>> stats = {
      {0.2f, 0.3f, 0.4f, 0.5f}, {0.3f, 0.4f, 0.5f, 0.6f}, {0.4f, 0.5f, 0.6f, 0.7f},
      {0.5f, 0.6f, 0.7f, 0.8f}, {0.6f, 0.7f, 0.8f, 0.9f}, {0.7f, 0.8f, 0.9f, 1.0f}};
  /// More scene data for the handler, set before it is created.
  std::function<void(Menus_Script_Handler&)> configure;
};

// Two different names, so the request log can tell which of the two interstitials an operation
// asked for.
inline constexpr const char* kSelectionUnit = "unit/selection";
inline constexpr const char* kModeUnit = "unit/mode";

// The builder callback keeps a pointer to this object and the engine keeps one to the store, so a
// scene has to stay where it was constructed.
class MenuScene {
 public:
  explicit MenuScene(MenuOptions o = {}) : opt(std::move(o)) {
    engine.set_prefs(prefs.get());
    // Positions in this list are the numbers that load_scene_now takes: 0 is Consent, 1 is
    // Main_Menu, 2 is Level1.
    engine.scenes().set_build_list({{"Consent", ""}, {"Main_Menu", ""}, {"Level1", ""}});
    // Runs when a scene is loaded, not here, so nothing exists in the menu until open() is called.
    engine.scenes().set_builder([this](nl::Engine& e, const nl::SceneEntry& s) {
      if (s.name == "Main_Menu") build(e);
      if (s.name == "Level1") ++level1_builds;
    });
    MediationSettings::ensure_loaded();  // before ours, so these stay
    MediationSettings::interOnSelectionAdUnitId = kSelectionUnit;
    MediationSettings::interOnModeSelection = kModeUnit;
    // Banners and interstitials on, so the menu's ad calls reach the network.
    prefs->set_int("RemoteConfigCheck", 1);
  }

  /// Loads the menu and runs its first frame (start-up).
  void open() {
    // The load calls build(), so `menu` and `garage_screen` are set by the time the first frame
    // runs.
    engine.load_scene_now(1);
    engine.run_frame();
  }
  /// Runs `seconds` of frames at the headless frame time.
  void run_seconds(double seconds) { engine.run_frames(static_cast<std::uint64_t>(seconds * 60.0 + 0.5)); }

  /// Forgets the effect channel's clip, so the next effect can be seen.
  void clear_effect() {
    // Does nothing when the scene was built without a sound manager.
    if (auto* sm = SoundManager_Script::_instance.get()) sm->effect_channel()->clip = {};
  }
  /// The clip the effect channel was last given: "click", "sliding", "character" or "".
  std::string effect() const {
    // Recognises a clip by comparing pointers with the manager's own fields, not by file name. A
    // clip that matches none of them gives "other", so an unexpected sound cannot pass for
    // silence.
    auto* sm = SoundManager_Script::_instance.get();
    if (!sm) return "";
    nl::AudioClip* c = sm->effect_channel()->clip.get();
    if (!c) return "";
    if (c == sm->buttonClick.get()) return "click";
    if (c == sm->slidingsound.get()) return "sliding";
    if (c == sm->characterSound.get()) return "character";
    return "other";
  }
  /// How many preloaded-interstitial requests the network received for `unit`.
  static int interstitial_requests(const std::string& unit) {
    // Counts matching log entries instead of stopping at the first, so tests can detect a request
    // made twice. Rewarded requests are left out by kind.
    int n = 0;
    for (const auto& r : nl::ads::requests())
      if (r.kind == nl::ads::LogEntry::Kind::Interstitial && r.unit == unit) ++n;
    return n;
  }

  // Takes level numbers from 1 and does no range check, so it needs an opened scene and a number
  // within the list. The lock is child 0 because build() adds it to the card first.
  nl::SceneObject* card_lock(int level_number) const { return menu->level[level_number - 1]->child(0); }
  int open_cards() const {
    int n = 0;
    // A card is open when its lock is inactive, so a negated active state adds 1 for an open card
    // and 0 for a locked one.
    for (int i = 1; i <= opt.levels; ++i) n += !card_lock(i)->active_self();
    return n;
  }

  MenuOptions opt;
  nl::Engine engine;
  // An in-memory database, so every scene starts with no saved values and leaves nothing behind
  // for the next test.
  std::unique_ptr<nl::SqlitePrefs> prefs = nl::SqlitePrefs::open(":memory:");
  // Goes up by one whenever the builder is asked for Level1, which lets tests tell a single load
  // from a repeated one.
  int level1_builds = 0;

  // Null until Main_Menu has been built. These point at components that belong to the scene, and a
  // new build sets them again.
  Menus_Script_Handler* menu = nullptr;
  VehicleSelection* garage_screen = nullptr;
  nl::Image* privacy_image = nullptr;

 private:
  // A null parent makes a root object. The active state is set before the caller adds any
  // component.
  nl::SceneObject& add(nl::Engine& e, const std::string& name, nl::SceneObject* parent, bool active = true) {
    nl::SceneObject& o = e.create_object(name, parent);
    o.set_active(active);
    return o;
  }
  template <class T>
  nl::Ref<T> with(nl::SceneObject& o) {
    return nl::Ref<T>(&o.add_component<T>());
  }

  void build(nl::Engine& e) {
    // An inactive holder that keeps the clip objects apart from the screens.
    nl::SceneObject& assets = add(e, "Assets", nullptr, false);
    auto clip = [&](const char* name) {
      auto c = with<nl::AudioClip>(add(e, name, &assets));
      c->file = std::string(name) + ".wav";
      return c;
    };
    if (opt.sound_manager) {
      nl::SceneObject& smo = add(e, "SoundManager", nullptr);
      auto& sm = smo.add_component<SoundManager_Script>();
      for (const char* ch : {"Music", "Unused", "Effect", "Outcome", "Ambient"})
        add(e, ch, &smo).add_component<nl::AudioSource>();
      sm.mmSound = clip("menu_music");
      sm.buttonClick = clip("button_click");
      sm.slidingsound = clip("sliding");
      sm.characterSound = clip("character");
    }
    add(e, "AdService", nullptr).add_component<AdsPlugin>();

    nl::SceneObject& root = add(e, "Menu", nullptr);
    auto& h = root.add_component<Menus_Script_Handler>();
    auto& vs = root.add_component<VehicleSelection>();
    // The garage screen shares its object with the handler but starts disabled, because the
    // handler has control first. The hand-over tests rely on this starting state.
    vs.set_enabled(false);
    menu = &h;
    garage_screen = &vs;

    nl::SceneObject& canvas = add(e, "Canvas", nullptr);
    // Screens start hidden under the canvas unless told otherwise, so one found active later was
    // normally shown by the code under test.
    auto screen = [&](const char* name, bool active = false, nl::SceneObject* parent = nullptr) {
      return nl::Ref<nl::SceneObject>(&add(e, name, parent ? parent : &canvas, active));
    };
    h.main_menu_screen = screen("Home", opt.home_visible);
    h.modeScreen = screen("Mode");
    // Starts active, so the race mode counts as locked until the handler checks the saved count.
    h.multiplayerCardLock = screen("RaceLock", true, h.modeScreen.get());
    h.modeunlockDilague = screen("ModeNotice");
    h.level_selection = screen("Levels");
    nl::SceneObject& content = add(e, "Content", h.level_selection.get());
    // y and z are deliberately not zero, so that a test can see them being reset when the list
    // scrolls.
    content.transform.local_position = {opt.level_list_x, 7, 3};
    for (int i = 1; i <= opt.levels; ++i) {
      nl::SceneObject& card = add(e, "Level" + std::to_string(i), &content);
      // Card 1 sits at 0 and card 3 at 600; the expected scroll positions use the same spacing of
      // 300.
      card.transform.local_position.x = 300.0f * static_cast<float>(i - 1);
      // Has to be the card's first child, and it starts active, so open_cards() is 0 until the
      // locks are checked.
      add(e, "Lock", &card);
    }
    h.levelParent = &content;
    h.rewardedAdsButton = screen("RewardedButton", true, h.level_selection.get());
    h.DifficultiScreen = screen("Difficulty");
    h.worldScreen = screen("World");
    h.vehicleSelection = screen("VehiclePanel");
    h.garage = screen("Garage");
    h.loadingScreenObject = screen("Loading");
    h.loadimage = with<nl::Image>(add(e, "Bar", h.loadingScreenObject.get()));
    // An empty bar, so the time a load takes can be predicted; a test that wants a shorter wait
    // raises it after open().
    h.loadimage->fill_amount = 0;
    h.exit = screen("Exit");

    h.settings_Dialoug = screen("Settings");
    h.lowButton = screen("Low", true, h.settings_Dialoug.get());
    h.mediumButton = screen("Medium", true, h.settings_Dialoug.get());
    h.highButton = screen("High", true, h.settings_Dialoug.get());
    for (auto* b : {&h.lowButton, &h.mediumButton, &h.highButton}) add(e, "Marker", b->get());
    h.volumeSilder_ref = with<nl::Slider>(add(e, "Volume", h.settings_Dialoug.get()));
    h.musicSilder_ref = with<nl::Slider>(add(e, "Music", h.settings_Dialoug.get()));
    h.rateusdialogue = screen("RateUs");
    h.privacyButton = screen("Privacy", true);
    privacy_image = &h.privacyButton->add_component<nl::Image>();
    // A known starting sprite, so a later replacement can be told apart from it.
    privacy_image->sprite = "privacy_default.png";
    h.XPText = with<nl::Text>(add(e, "XP", &canvas));
    h.XPText_garage = with<nl::Text>(add(e, "XPGarage", &canvas));

    // The garage screen.
    nl::SceneObject* panel = h.vehicleSelection.get();
    vs.left = screen("Left", true, panel);
    vs.right = screen("Right", true, panel);
    vs.Lockeddialoge = screen("LockPanel", true, panel);
    vs.selectButton = screen("Select", true, panel);
    vs.buyText = with<nl::Text>(add(e, "Price", vs.Lockeddialoge.get()));
    vs.notEnoughCash = screen("NotEnough", false, panel);
    vs.currentBus_name = with<nl::Text>(add(e, "Name", panel));
    vs.XPText = with<nl::Text>(add(e, "GarageXP", panel));
    vs.Strength = with<nl::Image>(add(e, "Strength", panel));
    vs.Speed = with<nl::Image>(add(e, "Speed", panel));
    vs.Handling = with<nl::Image>(add(e, "Handling", panel));
    vs.Acceleration = with<nl::Image>(add(e, "Acceleration", panel));
    for (auto* bar : {&vs.Strength, &vs.Speed, &vs.Handling, &vs.Acceleration}) (*bar)->fill_amount = 0;
    vs.characterSelectScreen = screen("CharacterSelect");
    // The garage gets the same home, panel and garage objects as the handler, so when either
    // component shows or hides one, the other sees the change.
    vs.main_menu_screen = h.main_menu_screen;
    vs.truckselection = h.vehicleSelection;
    vs.garage = h.garage;
    nl::SceneObject& stats = add(e, "Stats", nullptr);
    // The count is fixed at six, so opt.stats needs at least six entries. Only the first car
    // starts visible.
    for (int i = 0; i < 6; ++i) {
      vs.cars.emplace_back(&add(e, "Car" + std::to_string(i), h.garage.get(), i == 0));
      nl::SceneObject& holder = add(e, "Stats" + std::to_string(i), &stats);
      auto& s = holder.add_component<StatesHandler>();
      const auto& v = opt.stats[static_cast<std::size_t>(i)];
      s.sterngth = v[0];
      s.speed = v[1];
      s.handling = v[2];
      s.accelaration = v[3];
      vs.states.emplace_back(&holder);
      vs.busNames.push_back("Vehicle " + std::to_string(i));
    }
    vs.xps = opt.prices;
    // Comes last, when the references above are filled in, so it can replace any of them. The
    // handler's first frame has not run yet at this point.
    if (opt.configure) opt.configure(h);
  }
};

}  // namespace menus::test
