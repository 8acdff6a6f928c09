/*
 * Checks the input layer from raw events to what game code reads from Input. Most tests push
 * events into a scripted source, run a frame and query the touches, buttons and keys of that
 * frame; the order of events and the frame boundaries between them are what is being tested.
 * Others give Parse and FromFile bad scripts and compare the messages, and the last one passes
 * hand-built SDL events to SdlInputSource.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/input/sdl_input.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;
using engine::testing::RunFrames;

// 33 different fingers down, one a line.
const std::string kThirtyThreeFingers = [] {
  std::string text;
  for (int i = 0; i < 33; ++i) text += "0 down " + std::to_string(i) + " 1 1\n";
  return text;
}();
// A ten-million-character word, to show that an error message stays short whatever the script
// holds.
const std::string kLongToken = "0 " + std::string(10'000'000, 'x') + "\n";

class InputTest : public EngineTest {
 protected:
  InputTest() {
    // Members are initialised before the constructor body runs, so script_ already exists here
    // although it is declared further down.
    Input::SetSource(script_);
  }
  std::shared_ptr<ScriptedInputSource> script_ = std::make_shared<ScriptedInputSource>();

  // Pushes the events and runs one frame.
  void Frame(std::initializer_list<InputEvent> events) {
    for (auto& e : events) script_->Push(e);
    RunFrames(1);
  }
  // The pointer leads into Input's own list, so look the finger up again after each frame instead
  // of keeping it. Null means that the id is not listed in this frame.
  const Touch* Finger(int id) {
    for (auto& t : Input::touches()) {
      if (t.fingerId == id) return &t;
    }
    return nullptr;
  }
};

TEST_F(InputTest, FingerIdsAreLowestFreeAndFreedAfterTheUpFrame) {
  Frame({InputEvent::TouchDown(900, {10, 10}), InputEvent::TouchDown(901, {20, 20}), InputEvent::TouchDown(902, {30, 30})});
  ASSERT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Finger(0)->position, Vector2(10, 10));
  EXPECT_EQ(Finger(2)->position, Vector2(30, 30));

  // Finger 1 lifts: it is still readable, at its up position, in that frame.
  Frame({InputEvent::TouchUp(901, {25, 21})});
  ASSERT_NE(Finger(1), nullptr);
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Ended);
  EXPECT_EQ(Finger(1)->position, Vector2(25, 21));
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Stationary);

  // A new finger in the very next frame does not take id 1 while it is being released...
  Frame({InputEvent::TouchDown(903, {40, 40})});
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Began);  // ...it was freed at the start of this frame
  EXPECT_EQ(Finger(1)->position, Vector2(40, 40));
  EXPECT_EQ(Input::touchCount(), 3);

  // With 1 held, the next new finger takes 3, then after 0 lifts, 0 is reused.
  Frame({InputEvent::TouchDown(904, {50, 50}), InputEvent::TouchUp(900, {10, 10})});
  // Ids 0, 1 and 2 are all in use when 904 arrives, and the lift of 900 in the same frame does not
  // free 0 yet, so the new finger gets 3.
  EXPECT_EQ(Finger(3)->position, Vector2(50, 50));
  // Finger 0 was still listed as Ended in the frame before; this empty frame is the one that frees
  // its id.
  Frame({});
  EXPECT_EQ(Finger(0), nullptr);
  Frame({InputEvent::TouchDown(905, {60, 60})});
  EXPECT_EQ(Finger(0)->position, Vector2(60, 60));
}

TEST_F(InputTest, PhasesAndAnUpInTheFrameOfItsDownWaitsOneFrame) {
  Frame({InputEvent::TouchDown(7, {0, 0}), InputEvent::TouchMove(7, {5, 0}), InputEvent::TouchUp(7, {9, 0})});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  // The move counts in the frame of the down, but the up and its position (9, 0) wait, so a quick
  // tap is seen as Began for one full frame.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(5, 0));
  Frame({});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(9, 0));
  Frame({});
  EXPECT_EQ(Input::touchCount(), 0);

  Frame({InputEvent::TouchDown(8, {0, 0})});
  Frame({InputEvent::TouchMove(8, {3, 4}), InputEvent::TouchMove(8, {6, 8})});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta covers the whole frame, from (0, 0) to (6, 8), not just the last of the two moves.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(6, 8));
  Frame({});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
  Frame({InputEvent::TouchCancel(8)});
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  // A cancel event carries no position of its own, so (6, 8) shows that the last known one is
  // kept.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(6, 8));
  // One touch is listed, so index 1 is the first one out of range.
  EXPECT_THROW(Input::GetTouch(1), ArgumentException);
}

TEST_F(InputTest, MouseButtonsWheelAndBackKey) {
  Frame({InputEvent::MouseDown(0, {100, 50}), InputEvent::Wheel({0, -2}), InputEvent::MouseUp(0, {110, 50}),
         InputEvent::KeyDown(KeyCode::Escape)});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The up came in the same frame as the down and is put off, so the button still counts as held,
  // and the pointer stays at the press, x 100 instead of 110. The Escape press queued after that
  // up is still seen in this frame.
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(100, 50, 0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -2));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Frame({});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(110, 50, 0));
  // Scrolling belongs to a single frame and falls back to zero without a new wheel event.
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  // Escape was never released, so it is still held, though its press is no longer news.
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  // The mouse is not a touch.
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TheFrameOfAReleaseEndsWhereTheButtonWasReleased) {
  Frame({InputEvent::MouseDown(0, {100, 50}), InputEvent::MouseMove({120, 50})});
  // The release, the way to the next press and the press, gathered in one frame.
  Frame({InputEvent::MouseUp(0, {130, 50}), InputEvent::MouseMove({300, 200}), InputEvent::MouseDown(0, {310, 200})});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The press waits for the next frame, and so does the movement towards it. Otherwise a drag
  // released at (130, 50) would seem to end at (310, 200).
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(130, 50, 0));
  Frame({});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(310, 200, 0));
}

TEST_F(InputTest, ReplacingTheSourceCancelsHeldFingers) {
  Frame({InputEvent::TouchDown(1, {5, 5})});
  // With no source left, nothing can report the finger's up, so Input itself must end the touch.
  Input::SetSource(nullptr);
  RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  RunFrames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  // Without a source there is no touch screen to report.
  EXPECT_FALSE(Input::touchSupported());
}

TEST_F(InputTest, ScriptFilePlaysAtItsTimes) {
  auto script = ScriptedInputSource::Parse(
      "# a tap and a drag\n"
      "touch-support no\n"
      "0      down 5 100 200\n"
      "0.05   up   5 100 200   # three frames later\n"
      "0.05   key  escape\n"
      "0.05   text Hello  world \n"
      "0.1    orientation landscape-right\n");
  // The script says "touch-support no", yet its finger events are still delivered, as the checks
  // below show.
  EXPECT_FALSE(script->touchSupported());
  Input::SetSource(script);
  RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));
  // 0.05 s is three frames, so a frame lasts a sixtieth of a second. These two reach about 0.033
  // s, and the up is not due before the next one.
  RunFrames(2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  RunFrames(1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  // The Escape press and the typed text give one entry each, in script order; the release of the
  // key adds none.
  ASSERT_EQ(Input::textInput().size(), 2u);
  EXPECT_EQ(Input::textInput()[1].text, "Hello  world");
  RunFrames(1);
  // The script's `key` presses and releases at the same time, and the release shows one frame
  // later, so both can be seen.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  // This fifth frame is at about 0.067 s, before the turn at 0.1 s.
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
  RunFrames(3);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight) << "the device was turned";
  EXPECT_TRUE(script->finished());
}

// Feeds one broken script per case to Parse and looks for a fragment of the message, mostly with
// its line number.
TEST(ScriptedInputParse, MistakesNameTheirLine) {
  struct Case {
    std::string text;
    const char* fragment;
  };
  // The cases with a NUL inside give their length explicitly, since a string built from a plain
  // literal would end at the NUL.
  const Case cases[] = {
      {"0 down 1 2\n", "input:1: 'down' takes FINGER X Y"},
      // A NUL in a word is shown, not where the message ends.
      {std::string("0 ju\0mp 1\n", 10), "input:1: unknown event 'ju\\x00mp'"},
      {std::string("0 down 1 2\0 3\n", 14), "input:1: '2\\x00' is not a number"},
      {"0 down 1 2 3\n# ok\nabc up 1 2 3\n", "input:3: a line starts with a time"},
      {"1 down 1 2 3\n0.5 up 1 2 3\n", "input:2: times must not decrease"},
      {"0 jump 1\n", "input:1: unknown event 'jump'"},
      {"0 key space\n", "input:1: unknown key 'space'"},
      {"0 orientation upside-down\n", "input:1: unknown orientation 'upside-down'"},
      {"0 orientation\n", "input:1: 'orientation' takes landscape-left"},
      {"0 mouse-down top 1 2\n", "a mouse button is left, right or middle"},
      {"0 down x 1 2\n", "a finger is a whole number"},
      {"0 move 1 2 nan\n", "'nan' is not a number"},
      {"0 down 1 1e39 2\n", "input:1: '1e39' is too large a number"},
      {"0 wheel 0 -4e38\n", "input:1: '-4e38' is too large a number"},
      {"0 down 1 2 3\ntouch-support no\n", "touch-support must come before"},
      {kThirtyThreeFingers, "input:33: more than 32 fingers down at once"},
      {kLongToken, "input:1: unknown event 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (10000000 characters)'"},
  };
  for (const auto& c : cases) {
    try {
      ScriptedInputSource::Parse(c.text);
      // Reached only if Parse accepted the script. The text is cut because one case is ten million
      // characters long.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 200);
    } catch (const ArgumentException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << std::string(e.what()).substr(0, 200);
      // A raw NUL would cut the message short wherever it is printed as a C string, so it must
      // appear escaped.
      EXPECT_EQ(std::string(e.what()).find('\0'), std::string::npos) << "the message holds a NUL";
      EXPECT_LT(std::string(e.what()).size(), 200u);
    }
  }
  // Fingers that lift make room: 32 down, one up, another down is fine.
  EXPECT_NO_THROW(ScriptedInputSource::Parse(kThirtyThreeFingers.substr(0, kThirtyThreeFingers.rfind("0 down")) +
                                             "0 up 5 1 1\n0 cancel 6\n0 down 100 1 1\n0 down 101 1 1\n"));
}

// Only a regular file of at most the size limit is a script; the message
// names the file.
TEST(ScriptedInputFile, AnythingButABoundedRegularFileIsRefused) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("skit_input_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "folder");
  const auto big = dir / "big.txt";
  std::ofstream(big).close();
  // Grows the file without writing its content, to one byte over the limit, the smallest size that
  // must be refused.
  std::filesystem::resize_file(big, ScriptedInputSource::kMaxFileBytes + 1);
  std::ofstream(dir / "ok.txt") << "0 down 1 2 3\n";
  const auto fifo = dir / "fifo";
  // Nobody ever writes to this FIFO. An ordinary blocking open for reading would wait forever, so
  // the refusal has to come without such a wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* fragment;
  } cases[] = {
      {"/nonexistent/input.txt", "there is no input script '/nonexistent/input.txt'"},
      {(dir / "folder").string(), "it is a folder, not a regular file"},
      {"/dev/zero", "'/dev/zero': it is a device, not a regular file"},
      {fifo.string(), "it is a FIFO, not a regular file"},
      // A file the system calls regular that cannot be read is no empty script.
      {"/proc/self/mem", "cannot read '/proc/self/mem'"},
      {big.string(), "is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    try {
      ScriptedInputSource::FromFile(c.path);
      ADD_FAILURE() << "accepted: " << c.path;
    } catch (const ArgumentException& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  // A small regular file must still pass, which shows that the refusals above are not blanket
  // ones.
  EXPECT_NO_THROW(ScriptedInputSource::FromFile((dir / "ok.txt").string()));
  std::filesystem::remove_all(dir);
}

// Thousands of fingers at once (from code; scripts stop at 32) keep to the
// lowest-free rule and stay cheap.
TEST_F(InputTest, ManyFingersAtOnceGetTheLowestFreeIds) {
  constexpr int kFingers = 20000;
  // Platform id 1000 + i gets finger id i, since the fingers come down in order. The checks below
  // rely on this pairing.
  for (int i = 0; i < kFingers; ++i) script_->Push(InputEvent::TouchDown(1000 + i, Vector2(1.0f)));
  RunFrames(1);
  ASSERT_EQ(Input::touchCount(), kFingers);
  EXPECT_EQ(Input::touches().back().fingerId, kFingers - 1);
  // Every other finger lifts; new ones take the freed ids from the lowest.
  for (int i = 0; i < kFingers; i += 2) script_->Push(InputEvent::TouchUp(1000 + i, Vector2(1.0f)));
  // The first frame lists the lifted fingers as Ended, and the second frees their ids.
  RunFrames(2);
  for (int i = 0; i < 3; ++i) script_->Push(InputEvent::TouchDown(50000 + i, Vector2(2.0f)));
  RunFrames(1);
  // Half of the 20000 fingers remain, plus the three new ones: 10003.
  ASSERT_EQ(Input::touchCount(), kFingers / 2 + 3);
  std::vector<int> fresh;
  for (const auto& t : Input::touches()) {
    if (t.phase == TouchPhase::Began) fresh.push_back(t.fingerId);
  }
  // The even ids were freed, so the three lowest free ones are 0, 2 and 4, handed out in the order
  // of arrival.
  EXPECT_EQ(fresh, (std::vector<int>{0, 2, 4}));
}

TEST_F(InputTest, SdlEventsBecomePixelsWithYUp) {
  // The size must be set before any event is handled, because Handle converts positions at once.
  Screen::SetSize(800, 600);
  auto sdl = std::make_shared<SdlInputSource>();
  Input::SetSource(sdl);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 77;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;
  sdl->Handle(e);
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = 10;
  m.button.y = 100;
  sdl->Handle(m);
  // The copy uses the right button, so if it were let through, it would show up as button 1 in the
  // check below.
  m.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a finger is dropped
  m.button.button = SDL_BUTTON_RIGHT;
  sdl->Handle(m);
  RunFrames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // x is 0.25 of 800. y is 0.25 from the top, so 0.75 of 600 from the bottom, which is 450.
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, 450));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  // The mouse comes in window pixels, not fractions: 600 - 100 = 500.
  EXPECT_EQ(Input::mousePosition(), Vector3(10, 500, 0));
  // F12 turns a window to the other landscape orientation and back.
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_F12;
  sdl->Handle(k);
  RunFrames(1);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);
  // The same press again. Handle picks the direction from the current orientation, so the frame
  // run in between must have applied the first turn.
  sdl->Handle(k);
  RunFrames(1);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

}  // namespace
}  // namespace engine
