// The shipped level list on a 1280x720 screen, as a player meets it: the
// list opens with the highest open level's card where the first card sits,
// and the pointer, the wheel, the keys and the shoulder buttons move it card
// by card, never past the first or the last card. A press that hardly moves
// is still a click on the card.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/headless_screen.hpp"
#include "platform/render/ui_layout.hpp"
#include "shipped_menu.hpp"

namespace menus::test {
namespace {

constexpr const char* kContent = "Canvas/LevelSelection/Viewport/Content";
constexpr float kFirstX = -450, kSpacing = 300;

struct ListOnScreen : ShippedMenu {
  nl::HeadlessScreen screen{engine, {1280, 720}};

  explicit ListOnScreen(int open_levels) {
    engine.set_renderer(&screen);
    prefs->set_int("Levels Unlocked", open_levels);
    open();
    engine.run_frames(90);  // the menu's loading screen covers it for a second
    press("Canvas/Home/PlayButton");
    press("Canvas/Mode/CareerCard");
    engine.run_frame();
  }
  ~ListOnScreen() { engine.set_renderer(nullptr); }

  std::string card(int n) const { return std::string(kContent) + "/Level" + std::to_string(n); }
  /// Where the object is drawn (empty when it is not).
  nl::UiRect drawn(const std::string& path) const {
    for (const nl::UiNode& n : nl::layout_ui(engine, screen.size()))
      if (n.object == engine.find(path)) return n.visible();
    return {};
  }
  glm::vec2 centre(const std::string& path) const {
    const nl::UiRect r = drawn(path);
    return (r.min + r.max) * 0.5f;
  }
  float content_x() const { return engine.find(kContent)->transform.local_position.x; }

  void frame() { engine.run_frame(); }
  /// Press at `from`, move to `to` one step a frame, release there, and
  /// run the frame in which a button pressed by the release acts.
  void drag(glm::vec2 from, glm::vec2 to, int steps) {
    engine.input().queue_pointer(true, from);
    frame();
    for (int i = 1; i <= steps; ++i) {
      engine.input().queue_pointer_move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      frame();
    }
    engine.input().queue_pointer(false, to);
    frame();
    frame();
  }
  void key(nl::Key k) {
    engine.input().queue_tap(k);
    frame();
  }
  void wheel(glm::vec2 at, float notches) {
    engine.input().queue_wheel(at, notches);
    frame();
  }
};

TEST(LevelListOnScreen, OpensWithTheHighestOpenCardAtTheFirstPlace) {
  nl::UiRect first_place;
  {
    ListOnScreen fresh(1);
    first_place = fresh.drawn(fresh.card(1));
  }
  ASSERT_FALSE(first_place.empty());
  for (int open : {1, 5, 9}) {
    SCOPED_TRACE(testing::Message() << open << " open levels");
    ListOnScreen s(open);
    const nl::UiRect r = s.drawn(s.card(open));
    EXPECT_NEAR(r.min.x, first_place.min.x, 0.5f);
    EXPECT_NEAR(r.max.x, first_place.max.x, 0.5f);
    EXPECT_NEAR(r.min.y, first_place.min.y, 0.5f);
    // A card scrolled out of the view is neither drawn nor pressed, even
    // where it would still fall inside the window.
    if (open > 1) {
      EXPECT_TRUE(s.drawn(s.card(open - 1)).empty()) << "card " << open - 1;
      s.drag({first_place.min.x - 40, 360}, {first_place.min.x - 40, 360}, 0);
      EXPECT_EQ(s.prefs->get_int("Selected Level", 0), 0) << "the card to the left of the view is not pressed";
    }
  }
}

TEST(LevelListOnScreen, APressThatHardlyMovesIsAClickOnTheCard) {
  ListOnScreen s(5);
  const glm::vec2 at = s.centre(s.card(5));
  s.drag(at, at + glm::vec2(6, 3), 3);
  EXPECT_EQ(s.prefs->get_int("Selected Level", 0), 5);
  EXPECT_TRUE(s.shown("Canvas/World"));
  EXPECT_FLOAT_EQ(s.content_x(), kFirstX - 4 * kSpacing) << "the list did not move";
}

TEST(LevelListOnScreen, ADragMovesTheListAndPressesNothing) {
  ListOnScreen s(5);
  const glm::vec2 at = s.centre(s.card(5));
  s.drag(at, at - glm::vec2(kSpacing, 0), 10);
  EXPECT_EQ(s.prefs->get_int("Selected Level", 0), 0);
  EXPECT_TRUE(s.shown("Canvas/LevelSelection"));
  EXPECT_NEAR(s.content_x(), kFirstX - 5 * kSpacing, 0.01f) << "card 6 at the first place";
  EXPECT_NEAR(s.centre(s.card(6)).x, at.x, 0.5f);

  // Bounded to the cards, whichever way and however far (the view spans
  // x 40 to 1240 of the window).
  s.drag({50, at.y}, {1230, at.y}, 20);
  s.drag({50, at.y}, {1230, at.y}, 20);
  EXPECT_FLOAT_EQ(s.content_x(), kFirstX);
  for (int i = 0; i < 3; ++i) s.drag({1230, at.y}, {50, at.y}, 5);
  EXPECT_FLOAT_EQ(s.content_x(), kFirstX - 8 * kSpacing) << "card 9 at the first place, no further";
  EXPECT_EQ(s.prefs->get_int("Selected Level", 0), 0);

  // Released over another card: nothing pressed either.
  s.drag(s.centre(s.card(9)), s.centre(s.card(9)) + glm::vec2(400, 0), 4);
  EXPECT_EQ(s.prefs->get_int("Selected Level", 0), 0);
  EXPECT_TRUE(s.shown("Canvas/LevelSelection"));
}

TEST(LevelListOnScreen, WheelKeysAndShoulderButtonsStepOneCard) {
  ListOnScreen s(5);
  const float at5 = kFirstX - 4 * kSpacing;
  const glm::vec2 over_list = s.centre(s.card(5));
  struct Step {
    const char* what;
    float expected_x;
    void (*act)(ListOnScreen&, glm::vec2);
  };
  const Step steps[] = {
      {"wheel up: the earlier card", at5 + kSpacing, [](ListOnScreen& l, glm::vec2 p) { l.wheel(p, 1); }},
      {"right key", at5, [](ListOnScreen& l, glm::vec2) { l.key(nl::Key::Right); }},
      {"right shoulder", at5 - kSpacing, [](ListOnScreen& l, glm::vec2) { l.key(nl::Key::ShoulderRight); }},
      {"left shoulder", at5, [](ListOnScreen& l, glm::vec2) { l.key(nl::Key::ShoulderLeft); }},
      {"left key", at5 + kSpacing, [](ListOnScreen& l, glm::vec2) { l.key(nl::Key::Left); }},
      {"wheel down two notches", at5 - kSpacing, [](ListOnScreen& l, glm::vec2 p) { l.wheel(p, -2); }},
      {"wheel away from the list: nothing", at5 - kSpacing, [](ListOnScreen& l, glm::vec2) { l.wheel({640, 60}, 1); }},
      {"many left keys stop at the first card", kFirstX,
       [](ListOnScreen& l, glm::vec2) {
         for (int i = 0; i < 12; ++i) l.key(nl::Key::Left);
       }},
      {"many wheel notches down stop at the last card", kFirstX - 8 * kSpacing,
       [](ListOnScreen& l, glm::vec2 p) { l.wheel(p, -20); }},
  };
  for (const Step& st : steps) {
    st.act(s, over_list);
    EXPECT_FLOAT_EQ(s.content_x(), st.expected_x) << st.what;
  }
  EXPECT_EQ(s.prefs->get_int("Selected Level", 0), 0);
}

}  // namespace
}  // namespace menus::test
