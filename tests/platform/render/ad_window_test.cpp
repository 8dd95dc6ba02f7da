// The simulated ad network in a window: what the player sees of test ads
// and what a click on them does. The game's real renderer draws into an
// offscreen GL window and the window's input reads pushed SDL events, so a
// click takes the same path as the player's mouse. Pixels are sampled where
// each thing must be; whole images are never compared.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sdl_input.hpp"
#include "platform/ads/ads.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace nl::test {
namespace {

constexpr int kW = 640, kH = 360;

struct Rgb {
  int r, g, b;
};

bool is_green(Rgb c) { return c.g > 150 && c.r < 60 && c.b < 60; }
// The test banner's pale yellow.
bool is_banner(Rgb c) { return c.r > 230 && c.g > 220 && c.b > 160 && c.b < 205; }
// The full-screen ad's light card and close button, its dark backdrop.
bool is_light(Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }
bool is_dark(Rgb c) { return c.r < 60 && c.g < 60 && c.b < 75; }

class AdWindow : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations past exit; they are not ours to report.
    __lsan_disable();
#endif
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    sdl_up_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("ads", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    if (!window_) GTEST_SKIP() << "no window: " << SDL_GetError();
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, gl_);

    engine_ = std::make_unique<Engine>();
    ads::NetworkSettings s;
    s.latency = 0;
    s.video_seconds = 3;
    s.auto_close = false;  // as the game in a window plays
    ads::configure(s);
    renderer_ = std::make_unique<GlRenderer>(window_);
    input_ = std::make_unique<app::SdlInput>(window_);
    engine_->set_renderer(renderer_.get());
    engine_->set_input_source(input_.get());
    build_game_button();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine_->run_frame();
  }

  void TearDown() override {
    if (engine_) {
      engine_->set_renderer(nullptr);
      engine_->set_input_source(nullptr);
    }
    input_.reset();
    renderer_.reset();
    engine_.reset();
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }

  /// A green button over the whole screen: any click that reaches the game presses it.
  void build_game_button() {
    SceneObject& target = engine_->create_object("GameManager");
    receiver_ = &target.add_component<UiTestReceiver>();
    SceneObject& canvas = engine_->create_object("Canvas");
    auto& cr = canvas.add_component<RectLayout>();
    cr.anchor_min = {0, 0};
    cr.anchor_max = {1, 1};
    SceneObject& button = engine_->create_object("Button", &canvas);
    auto& br = button.add_component<RectLayout>();
    br.anchor_min = {0, 0};
    br.anchor_max = {1, 1};
    br.size = {0, 0};
    button.add_component<Image>().color = {0, 0.8f, 0, 1};
    button.add_component<Button>().on_click = {&target, "UiTestReceiver.Tap"};
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->run_frame();
  }

  /// A left click at window point (x, y), then the frames for it to act.
  void click(int x, int y) {
    for (bool down : {true, false}) {
      SDL_Event ev{};
      ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = SDL_GetWindowID(window_);
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      ev.button.x = x;
      ev.button.y = y;
      SDL_PushEvent(&ev);
    }
    frames(3);
  }

  void escape() {
    for (bool down : {true, false}) {
      SDL_Event ev{};
      ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.keysym.sym = SDLK_ESCAPE;
      ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&ev);
      frames(1);
    }
    frames(1);
  }

  int taps() const {
    int n = 0;
    for (const auto& s : receiver_->seen) n += s.rfind("Tap", 0) == 0 ? 1 : 0;
    return n;
  }

  /// The last frame drawn, in window pixels with y down.
  Rgb at(int x, int y) const {
    unsigned char px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
  }

  std::string where(int x, int y) const {
    const Rgb c = at(x, y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b);
  }

  bool sdl_up_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<app::SdlInput> input_;
  UiTestReceiver* receiver_ = nullptr;
};

// At 640x360 an ad unit is 0.75 pixels: the close button's 44 units (33
// pixels) sit 12 units in from the top right corner. Its colour is sampled
// in its corner, clear of the X.
constexpr int kCloseX = 615, kCloseY = 25;
constexpr int kCloseFillX = 601, kCloseFillY = 13;

TEST_F(AdWindow, InterstitialStaysUntilItsCloseButtonIsClickedAndTheGameGoesOn) {
  auto ad = ads::InterstitialAd::create("inter-unit");
  int closed = 0;
  auto sub = ad->on_closed.subscribe([&] { ++closed; });
  ad->load({});
  frames(2);
  ASSERT_TRUE(ad->is_loaded());
  ad->show();
  frames(300);  // five seconds: nothing closes it by itself
  ASSERT_EQ(ads::fullscreen(), "interstitial:inter-unit");
  EXPECT_TRUE(is_light(at(150, 250))) << "no ad card in the middle: " << where(150, 250);
  EXPECT_TRUE(is_dark(at(20, 340))) << "the game shows around the ad: " << where(20, 340);
  EXPECT_TRUE(is_light(at(kCloseFillX, kCloseFillY))) << "no close button: " << where(kCloseFillX, kCloseFillY);

  click(150, 250);  // the creative: the advertiser's, not the game's
  click(20, 340);   // the backdrop
  EXPECT_EQ(ads::fullscreen(), "interstitial:inter-unit");
  EXPECT_EQ(taps(), 0) << "a click on the ad reached the game beneath it";

  click(kCloseX, kCloseY);
  EXPECT_EQ(ads::fullscreen(), "");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(taps(), 0) << "the close click reached the game";
  EXPECT_TRUE(is_green(at(kCloseFillX, kCloseFillY))) << "the game is not back: " << where(kCloseFillX, kCloseFillY);
  click(320, 180);
  EXPECT_EQ(taps(), 1) << "the game does not take clicks after the ad";
}

TEST_F(AdWindow, BackClosesAnInterstitial) {
  auto ad = ads::InterstitialAd::create("inter-unit");
  ad->load({});
  frames(2);
  ad->show();
  frames(2);
  escape();
  EXPECT_EQ(ads::fullscreen(), "");
}

TEST_F(AdWindow, BannersAtTheirAnchorAndSize) {
  struct Case {
    const char* unit;
    ads::AdSize size;
    ads::AdPosition position;
    // Pixels 3 in from two opposite corners, and two just outside the banner.
    int in_x0, in_y0, in_x1, in_y1, out_x0, out_y0, out_x1, out_y1;
  };
  // 0.75 pixels per unit: 300 x 40 is 225 x 30, 250 x 250 is 187.5 square.
  const std::vector<Case> cases = {
      {"top-left", {300, 40}, ads::AdPosition::TopLeft, 3, 26, 221, 3, 230, 10, 10, 35},
      {"bottom-left", {300, 40}, ads::AdPosition::BottomLeft, 3, 356, 221, 333, 230, 350, 10, 325},
      {"top-right", {250, 250}, ads::AdPosition::TopRight, 456, 184, 636, 3, 448, 100, 600, 192},
      {"center", {320, 50}, ads::AdPosition::Center, 203, 195, 436, 165, 196, 180, 320, 158},
  };
  std::vector<std::shared_ptr<ads::BannerView>> views;
  for (const Case& c : cases) {
    views.push_back(ads::BannerView::create(c.unit, c.size, c.position));
    views.back()->load({});
  }
  frames(3);
  ASSERT_EQ(ads::visible_banners().size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_TRUE(is_banner(at(c.in_x0, c.in_y0))) << where(c.in_x0, c.in_y0);
    EXPECT_TRUE(is_banner(at(c.in_x1, c.in_y1))) << where(c.in_x1, c.in_y1);
    EXPECT_TRUE(is_green(at(c.out_x0, c.out_y0))) << where(c.out_x0, c.out_y0);
    EXPECT_TRUE(is_green(at(c.out_x1, c.out_y1))) << where(c.out_x1, c.out_y1);
  }

  // A click on a banner is the banner's; beside it, the game's.
  click(100, 20);
  EXPECT_EQ(taps(), 0);
  int clicked = 0;
  for (const auto& e : ads::log()) clicked += e.unit == "top-left" && e.what == "clicked" ? 1 : 0;
  EXPECT_EQ(clicked, 1);
  click(320, 260);
  EXPECT_EQ(taps(), 1);

  views[0]->hide();
  frames(1);
  EXPECT_TRUE(is_green(at(3, 26))) << "a hidden banner is still drawn: " << where(3, 26);
}

TEST_F(AdWindow, RewardedVideoCountsDownThenPaysOnceAndCloses) {
  ads::RewardedVideo& video = ads::RewardedVideo::instance();
  int rewarded = 0, closed = 0;
  auto r = video.on_rewarded.subscribe([&](const ads::Reward&) { ++rewarded; });
  auto c = video.on_closed.subscribe([&] { ++closed; });
  video.load({}, "video-unit");
  frames(2);
  ASSERT_TRUE(video.is_loaded());
  video.show();
  frames(30);  // half a second in: "3" in the corner

  // The corner counts down: no close button, and neither a click there nor back skips.
  EXPECT_TRUE(is_dark(at(kCloseFillX, kCloseFillY))) << "a close button while the video plays";
  std::vector<Rgb> three;
  for (int dx = -10; dx <= 10; ++dx) three.push_back(at(kCloseX + dx, kCloseY));
  click(kCloseX, kCloseY);
  escape();
  EXPECT_EQ(ads::fullscreen(), "rewarded:video-unit");
  frames(55);  // about 1.5 s in: "2"
  int changed = 0;
  for (int dx = -10; dx <= 10; ++dx) {
    const Rgb now = at(kCloseX + dx, kCloseY), then = three[static_cast<std::size_t>(dx + 10)];
    changed += std::abs(now.r - then.r) + std::abs(now.g - then.g) > 60 ? 1 : 0;
  }
  EXPECT_GT(changed, 0) << "the countdown in the corner does not change";
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(taps(), 0);

  frames(100);  // past three seconds
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(ads::fullscreen(), "rewarded:video-unit") << "the video should wait for its close button";
  EXPECT_TRUE(is_light(at(kCloseFillX, kCloseFillY)))
      << "no close button after the video: " << where(kCloseFillX, kCloseFillY);
  click(kCloseX, kCloseY);
  frames(60);
  EXPECT_EQ(ads::fullscreen(), "");
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(taps(), 0);
}

}  // namespace
}  // namespace nl::test
