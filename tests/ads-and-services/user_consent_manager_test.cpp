/*
 * Plays the consent screen in a two-scene engine and checks which answer is stored, how often the
 * ad plugin is initialized with it, and when the next scene loads. The fixture's scene builder
 * runs on every load: it puts the ad service in scene 0 and the consent manager with its three
 * panels in whichever scene the test picked. A test prepares stored or preset answers first and
 * then starts, because the first frame already acts on them.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "ads-and-services/user_consent_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/store/sqlite_prefs.hpp"

namespace nl::test {
namespace {

// Counts whole lines among the last 2000, so the text here has to equal the logged one letter for
// letter, spelling included.
int initializations(bool consent) {
  auto all = log::recent(2000);
  return static_cast<int>(std::count(all.begin(), all.end(),
                                     std::string("initiliazePlugin with consent: ") + (consent ? "True" : "False")));
}

// The consent screen at index 0 (with the ad service) and an empty next scene;
// `scene` says which of them carries the consent manager.
struct ConsentRun {
  std::unique_ptr<SqlitePrefs> prefs = SqlitePrefs::open(":memory:");
  Engine engine;
  UserConsentManager* consent = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* privacy = nullptr;
  SceneObject* background = nullptr;

  explicit ConsentRun(int scene = 0) {
    set_content(std::make_shared<Content>(Content::open(NL_SOURCE_DIR "/data")));
    engine.set_prefs(prefs.get());
    engine.scenes().set_build_list({{"Consent", "consent"}, {"Main_Menu", "menu"}});
    // The builder keeps a pointer to this run and fills its members during a load, so the run must
    // stay at its address and the panel pointers are null until the chosen scene is built.
    engine.scenes().set_builder([this, scene](Engine& e, const SceneEntry& s) {
      // Only the first scene creates the ad service, so a run whose manager sits in scene 1 has to
      // load scene 0 first.
      if (s.name == "Consent") e.create_object("AdsPlugin").add_component<AdsPlugin>();
      if (s.name != e.scenes().build_list()[static_cast<std::size_t>(scene)].name) return;
      SceneObject& canvas = e.create_object("Canvas");
      panel = &e.create_object("TermsPanel", &canvas);
      panel->set_active(false);
      privacy = &e.create_object("PrivacyButton", &canvas);
      privacy->set_active(false);
      background = &e.create_object("Background", &canvas);
      consent = &e.create_object("ConsentManager").add_component<UserConsentManager>();
      consent->TermsPanel = panel;
      consent->PrivacyButton = privacy;
      consent->Background = background;
    });
  }
  ~ConsentRun() {
    // The preset answer is static and would otherwise answer the question in the next run.
    UserConsentManager::preset_answer.reset();
    set_content(nullptr);
  }
  void start() {
    engine.load_scene_now(0);
    engine.run_frame();
  }
  int scene() { return engine.scenes().active_index(); }
};

TEST(UserConsentManager, FirstStartAsksAndEachAnswerIsStoredInitializedAndLeavesOnTime) {
  struct Case {
    bool yes;
    int inits;
    double leaves_after;  // game seconds after the press
  };
  // Yes initializes the plugin once and leaves at once; No initializes it twice and leaves after 6
  // s.
  for (const Case c : {Case{true, 1, 0.0}, Case{false, 2, 6.0}}) {
    SCOPED_TRACE(c.yes ? "Yes" : "No");
    ConsentRun run;
    run.start();
    ASSERT_TRUE(run.panel->active_self()) << "the question is asked on a first start";
    EXPECT_EQ(run.scene(), 0);

    c.yes ? run.consent->OnClickYes() : run.consent->OnClickNo();
    EXPECT_FALSE(run.panel->active_self());
    EXPECT_EQ(run.prefs->get_int("TermsShown", 0), 1);
    // The fallback of -1 separates a stored No, which is 0, from an answer that was never written.
    EXPECT_EQ(run.prefs->get_int("userConsent", -1), c.yes ? 1 : 0);
    EXPECT_EQ(MediationSettings::userConsent, c.yes);

    const auto frames = static_cast<std::uint64_t>(c.leaves_after * 60);
    // For No this is 6 * 60 = 360 frames: after 358 the scene is still 0, and three more, 361 in
    // total, must reach scene 1. For Yes it is 0, and the subtraction on an unsigned number would
    // wrap round, so the step is skipped.
    if (frames > 0) {
      run.engine.run_frames(frames - 2);
      EXPECT_EQ(run.scene(), 0) << "still on the consent screen just before " << c.leaves_after << " s";
    }
    run.engine.run_frames(3);
    EXPECT_EQ(run.scene(), 1);
    EXPECT_EQ(initializations(c.yes), c.inits);
  }
}

TEST(UserConsentManager, StoredAnswerIsAppliedWithoutAskingAndLeavesAtOnce) {
  // The 7 shows that any stored value other than 0 counts as consent.
  for (int stored : {0, 1, 7}) {
    SCOPED_TRACE(stored);
    ConsentRun run;
    run.prefs->set_int("TermsShown", 1);
    run.prefs->set_int("userConsent", stored);
    run.start();
    EXPECT_EQ(run.scene(), 1) << "the next scene loads at the end of the first frame";
    EXPECT_EQ(MediationSettings::userConsent, stored != 0);
    EXPECT_EQ(initializations(stored != 0), 1);
  }
}

TEST(UserConsentManager, CommandLineAnswerIsGivenOnlyWhenTheQuestionIsAsked) {
  {
    ConsentRun run;
    UserConsentManager::preset_answer = false;
    run.start();
    EXPECT_EQ(run.prefs->get_int("TermsShown", 0), 1);
    EXPECT_EQ(run.prefs->get_int("userConsent", -1), 0);
  }
  {
    ConsentRun run;
    run.prefs->set_int("TermsShown", 1);
    run.prefs->set_int("userConsent", 1);
    // The opposite of the stored answer, so the result tells which of the two was used.
    UserConsentManager::preset_answer = false;
    run.start();
    EXPECT_EQ(run.prefs->get_int("userConsent", -1), 1) << "a stored answer wins";
    EXPECT_TRUE(MediationSettings::userConsent);
  }
}

TEST(UserConsentManager, LaterSceneOnlyShowsThePrivacyButtonAndAnAnswerThereStaysPut) {
  ConsentRun run(1);
  run.engine.load_scene_now(0);  // where the ad service is born
  run.engine.load_scene_now(1);
  run.engine.run_frame();
  ASSERT_EQ(run.scene(), 1);
  ASSERT_NE(run.consent, nullptr);
  EXPECT_TRUE(run.privacy->active_self());
  EXPECT_FALSE(run.background->active_self());
  const int inits_before = initializations(false) + initializations(true);

  run.consent->OnClickYes();
  // Seven seconds outlast the 6 s delay that an answer can have on the first screen, so a late
  // scene change would be caught.
  run.engine.run_frames(60 * 7);
  EXPECT_EQ(run.prefs->get_int("userConsent", 0), 1);
  EXPECT_TRUE(MediationSettings::userConsent);
  EXPECT_EQ(run.scene(), 1);
  // Two loads are the ones this test made itself; a third would mean that the answer moved the
  // game on.
  EXPECT_EQ(run.engine.scenes().loads_completed(), 2);
  // Both kinds are added up, so a new initialization is noticed whichever answer it carries.
  EXPECT_EQ(initializations(false) + initializations(true), inits_before);
}

}  // namespace
}  // namespace nl::test
