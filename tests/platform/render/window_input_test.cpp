// The window's events reaching the game: a mouse click lands on the button
// drawn under it and a held key drives the on-screen controls. SDL's event
// queue is fed directly, so no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sdl_input.hpp"
#include "platform/audio/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/ui_pointer.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_test_receiver.hpp"
#include "platform/vehicle/drive_controls.hpp"

namespace nl::test {
namespace {

// Starts SDL's event subsystem alone for each test and stops it after. The helpers queue hand-made
// events, and a test sees their effect only after the next `engine.run_frame()`, with an
// `app::SdlInput` set as the engine's input source.
class SdlEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
    // The queue belongs to the process, not to the test, so anything left in it would be read as
    // input by the first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  // Queues one left-button event. `SDL_PushEvent` copies the event, so the local may go out of
  // scope; fields not set here stay zero.
  static void mouse(bool down, int x, int y) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
  }
  // Only the keycode is filled in and the scancode stays zero, so these tests hold only while keys
  // are looked up by `keysym.sym`.
  static void key(SDL_Keycode k, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.keysym.sym = k;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&ev);
  }
};

TEST_F(SdlEvents, ClickOnTheButtonUnderThePointerReachesItsOperation) {
  // Centred, the button covers x 490..790 and y 310..410. The point (700, 380) is inside; (300,
  // 380) is level with it but 190 short of its left edge, so nothing may be called.
  struct Case {
    const char* what;
    int x, y;
    std::vector<std::string> expected;
  };
  // The button: 300x100 reference units in the middle of a 1280x720 window.
  const Case cases[] = {
      {"on the button", 700, 380, {"Tap@3"}},
      {"beside it", 300, 380, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each case restarts the frame count and gives an empty `seen`, which the
    // `@3` in the expected string relies on.
    Engine engine;
    app::SdlInput input;
    engine.set_input_source(&input);
    SceneObject& target = engine.create_object("GameManager");
    auto& receiver = target.add_component<UiTestReceiver>();
    SceneObject& canvas = engine.create_object("Canvas");
    auto& cr = canvas.add_component<RectLayout>();
    // Anchors at opposite corners stretch the canvas over the whole window, so the button is
    // placed against the full 1280x720.
    cr.anchor_min = {0, 0};
    cr.anchor_max = {1, 1};
    SceneObject& button = engine.create_object("Button", &canvas);
    button.add_component<RectLayout>().size = {300, 100};
    button.add_component<Image>();
    button.add_component<Button>().on_click = {&target, "UiTestReceiver.Tap"};
    UiPointer pointer;
    engine.run_frame();
    // Press and release are queued before the same frame: a click shorter than one frame must
    // still count.
    mouse(true, c.x, c.y);
    mouse(false, c.x, c.y);
    engine.run_frame();
    // The pointer works on the input the second frame collected, so it has to run after that
    // frame. The operation is then recorded in the third one, hence `Tap@3`.
    pointer.update(engine, {1280, 720});
    engine.run_frame();
    std::vector<std::string> ops;
    // The receiver also logs `frame@` entries; they are dropped so that only called operations are
    // compared.
    for (const auto& s : receiver.seen)
      if (s.rfind("frame@", 0) != 0) ops.push_back(s);
    EXPECT_EQ(ops, c.expected);
    // `input` is declared after `engine` and so destroyed first; detaching it keeps the engine
    // from holding a dangling pointer.
    engine.set_input_source(nullptr);
  }
}

// Another window taking the focus, or the window minimised, is heard by the
// game in that frame; sound is off until the focus comes back.
TEST_F(SdlEvents, FocusLostOrMinimisedReachesTheGameAndMutesUntilFocusReturns) {
  Engine engine;
  app::SdlInput input;
  engine.set_input_source(&input);
  // A value other than full or zero volume shows that muting is kept apart from the volume the
  // game chose.
  AudioListener::set_volume(0.7f);
  auto window = [](Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    SDL_PushEvent(&ev);
  };
  engine.run_frame();
  EXPECT_FALSE(engine.input().focus_lost());
  // No key-up is ever queued for this key, so its release below can come only from the loss of
  // focus.
  key(SDLK_UP, true);
  engine.run_frame();
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  engine.run_frame();
  EXPECT_TRUE(engine.input().focus_lost());
  EXPECT_FALSE(engine.input().key_held(Key::Up));  // its key-up went to the other window
  EXPECT_TRUE(AudioListener::window_muted());
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.7f);  // the game's own volume is kept
  // With no new event, `focus_lost` drops after its one frame while the mute stays until focus is
  // gained.
  engine.run_frame();
  EXPECT_FALSE(engine.input().focus_lost());  // one frame
  EXPECT_TRUE(AudioListener::window_muted());
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  engine.run_frame();
  EXPECT_FALSE(AudioListener::window_muted());
  // Sent without a focus-lost event, so minimising must raise the flag by itself.
  window(SDL_WINDOWEVENT_MINIMIZED);
  engine.run_frame();
  EXPECT_TRUE(engine.input().focus_lost());
  engine.set_input_source(nullptr);
}

TEST_F(SdlEvents, HeldKeysDriveTheControls) {
  Engine engine;
  app::SdlInput input;
  engine.set_input_source(&input);
  auto& controls = engine.create_object("DriveControls").add_component<DriveControls>();
  engine.run_frame();
  key(SDLK_UP, true);
  key(SDLK_a, true);
  engine.run_frame();
  EXPECT_EQ(controls.gas, 1.0f);
  EXPECT_EQ(controls.steer, -1.0f);
  // One frame carries two releases and a new press: gas and steer must fall back to 0 while nitro
  // rises to 1.
  key(SDLK_UP, false);
  key(SDLK_a, false);
  key(SDLK_LSHIFT, true);
  engine.run_frame();
  EXPECT_EQ(controls.gas, 0.0f);
  EXPECT_EQ(controls.steer, 0.0f);
  EXPECT_EQ(controls.nitro, 1.0f);
  engine.set_input_source(nullptr);
}

// A gamepad as SDL reports one (a virtual controller, no hardware): the left
// stick steers by how far it is pushed, the triggers are the pedals, A nitro,
// X handbrake, the D-pad steers fully, Start is the back key (pause).
TEST_F(SdlEvents, AGamepadDrivesTheControls) {
  // The fixture starts only events; game controllers need their own subsystem, paired with the
  // quit at the end.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The virtual axes and buttons are set through this handle, which the test owns and closes
  // itself.
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  {
    // The inner scope destroys the engine and the input before the controller subsystem is shut
    // down.
    Engine engine;
    app::SdlInput input;
    engine.set_input_source(&input);
    auto& controls = engine.create_object("DriveControls").add_component<DriveControls>();
    engine.run_frame();  // the pad is plugged in
    // Half of the axis's 32768 steps to the left, so steer is -16384 / 32768 = -0.5. The 0.01
    // tolerance leaves no room for a rescaled dead zone: one of 0.1 would give about -0.44.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
    engine.run_frame();
    EXPECT_NEAR(controls.steer, -0.5f, 0.01f);
    EXPECT_FLOAT_EQ(controls.gas, 1);
    EXPECT_FLOAT_EQ(controls.brake, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    // A trigger rests at the axis minimum, unlike the stick, which rests at 0; setting 0 here
    // would leave the gas half pressed.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MAX);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    engine.run_frame();
    EXPECT_FLOAT_EQ(controls.steer, 1);
    EXPECT_FLOAT_EQ(controls.gas, 0);
    EXPECT_FLOAT_EQ(controls.brake, 1);
    EXPECT_FLOAT_EQ(controls.nitro, 1);
    EXPECT_FLOAT_EQ(controls.handbrake, 1);
    // Checked before Start is pressed, so the next frame's Back can come only from that button.
    EXPECT_FALSE(engine.input().key_down(Key::Back));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    engine.run_frame();
    EXPECT_TRUE(engine.input().key_down(Key::Back)) << "Start pauses";
    // Unplugged: nothing stays pressed.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    engine.run_frame();
    // The left trigger is still fully pulled when the pad goes away, so the zero brake below comes
    // from the unplugging and not from a release.
    SDL_JoystickClose(stick);
    stick = nullptr;
    SDL_JoystickDetachVirtual(index);
    // The removal reaches the game through the event queue, so it takes one more frame to show.
    engine.run_frame();
    EXPECT_FLOAT_EQ(controls.brake, 0);
    EXPECT_FLOAT_EQ(engine.input().pad_axis(PadAxis::TriggerLeft), 0);
    engine.set_input_source(nullptr);
  }
  if (stick) SDL_JoystickClose(stick);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// What moves the level list: the wheel (where the pointer is) and the
// gamepad's shoulder buttons.
TEST_F(SdlEvents, WheelAndShoulderButtonsReachTheInput) {
  Engine engine;
  app::SdlInput input;
  engine.set_input_source(&input);
  engine.run_frame();
  // Sets both the whole and the precise notch count, plus the pointer position, since the wheel
  // event carries its own.
  auto wheel = [](int y, bool flipped) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.y = y;
    ev.wheel.preciseY = static_cast<float>(y);
    ev.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    ev.wheel.mouseX = 320;
    ev.wheel.mouseY = 240;
    SDL_PushEvent(&ev);
  };
  // Pushes the button event directly, so no controller has to be attached or opened for this test.
  auto pad = [](SDL_GameControllerButton b, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    ev.cbutton.button = static_cast<Uint8>(b);
    SDL_PushEvent(&ev);
  };
  wheel(1, false);
  engine.run_frame();
  EXPECT_EQ(engine.input().wheel(), 1.0f) << "up, away from the player";
  // No mouse motion was queued, so this position was taken from the wheel event itself.
  EXPECT_EQ(engine.input().pointer_position(), glm::vec2(320, 240));
  wheel(2, true);
  engine.run_frame();
  EXPECT_EQ(engine.input().wheel(), -2.0f) << "a flipped wheel reports the other way";
  engine.run_frame();
  EXPECT_EQ(engine.input().wheel(), 0.0f) << "notches last one frame";
  pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  engine.run_frame();
  EXPECT_TRUE(engine.input().key_down(Key::ShoulderLeft));
  // Releasing one shoulder and pressing the other in the same frame must be tracked separately for
  // each button.
  pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  engine.run_frame();
  EXPECT_FALSE(engine.input().key_held(Key::ShoulderLeft));
  EXPECT_TRUE(engine.input().key_down(Key::ShoulderRight));
  engine.set_input_source(nullptr);
}

}  // namespace
}  // namespace nl::test
