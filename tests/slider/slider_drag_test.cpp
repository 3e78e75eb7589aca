// The polling drag: a press on a thumb tracks the cursor through GetCursorPos and
// GetAsyncKeyState until the buttons are up, driven here by injected input from the Yield hook.
#include <functional>

#include "tests/slider/slider_fixture.h"

namespace kv::test {
namespace {

class SliderDrag : public SliderTest {
 protected:
  // Each Yield of the drag loop runs the next step; after the last one the buttons go up (and a
  // loop that never ends is stopped the same way).
  void Script(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    SetYieldHook([this] {
      if (next_ < steps_.size()) {
        steps_[next_++]();
      } else if (++extra_ == 1 || extra_ > 1000) {
        MouseUp(cursor_);
        MouseUp(cursor_, kRight);
      }
    });
  }
  void MoveTo(HWND s, int x, int y) {
    cursor_ = ScreenPoint(s, x, y);
    MouseMove(cursor_);
  }

  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
  int extra_ = 0;
  POINT cursor_{};
};

TEST_F(SliderDrag, FollowsTheCursorInPixels) {
  struct Case {
    const char* what;
    DWORD style;
    int cx, cy;
    POINT press;                 // on the thumb at its start
    std::vector<POINT> moves;    // client points the cursor visits
    std::vector<int> positions;  // the notified positions
  };
  const std::vector<Case> cases = {
      // 201 wide: 180 pixels of travel, pixel p gives p * 100 / 179; the press is 10 into the thumb.
      {"horizontal", SLDS_HORIZONTAL, 201, 20, {10, 10}, {{40, 5}, {70, 30}, {400, 10}, {-50, 10}}, {16, 33, 100, 0}},
      // 201 high, the thumb starts at the bottom (pixel 180); the value grows upwards.
      {"vertical", 0, 20, 201, {10, 190}, {{10, 100}, {10, -100}, {5, 150}}, {50, 100, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND s = Slider(c.style, 30, 30, c.cx, c.cy);
    PumpMessages();
    notes.clear();
    next_ = 0;
    extra_ = 0;
    std::vector<std::function<void()>> steps;
    for (POINT p : c.moves) steps.push_back([this, s, p] { MoveTo(s, p.x, p.y); });
    Script(steps);
    cursor_ = ScreenPoint(s, c.press.x, c.press.y);
    MouseDown(cursor_);
    PumpMessages();
    std::vector<int> got;
    for (const Notification& n : notes) {
      EXPECT_EQ(n.code, SLDN_POSCHANGED);
      got.push_back(n.pos1);
    }
    EXPECT_EQ(got, c.positions);
    EXPECT_EQ(extra_, 1);  // ended by the release, not by the guard
    EXPECT_EQ(GetCapture(), nullptr);
    SetYieldHook(nullptr);
    DestroyWindow(s);
  }
}

TEST_F(SliderDrag, EitherButtonKeepsTheDragGoing) {
  HWND s = Slider(SLDS_HORIZONTAL | SLDS_STEREO, 30, 30, 201, 30);
  SendMessage(s, SLDM_SETPOS2, 50, 0);  // thumb 2 at pixel 90, the upper half
  PumpMessages();
  notes.clear();
  Script({[&] { MoveTo(s, 130, 5); }, [&] { MouseDown(cursor_, kRight); }, [&] { MouseUp(cursor_); },
          [&] { MoveTo(s, 160, 5); }});
  cursor_ = ScreenPoint(s, 100, 5);
  MouseDown(cursor_);
  PumpMessages();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, SLDN_POS2CHANGED);
  EXPECT_EQ(notes[0].pos2, 67);  // pixel 120
  EXPECT_EQ(notes[1].pos2, 83);  // pixel 150, after the left button went up
  EXPECT_EQ(notes[1].pos1, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SliderDrag, PressOnTheGrooveDoesNotTrack) {
  HWND s = Slider(SLDS_HORIZONTAL, 30, 30, 201, 20);
  PumpMessages();
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  Click(ScreenPoint(s, 150, 10));
  PumpMessages();
  EXPECT_EQ(yields, 0);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace kv::test
