// Scroll bars: ranges and positions, the Win16 packing of their messages, arrows and pages with
// auto-repeat on the virtual clock, thumb tracking, the keys, and a window's own bars.
#include "platform/testsupport/screen_seam.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

// Clicks, drags and types on scroll bars and checks the messages that reach the parent, or the
// window itself for its own bars. Bar makes the control, the recorder's notes collect what it
// sends, and ScrollCodes reduces them to the codes in order of arrival. Time comes from the
// virtual clock, so a test must advance it for auto-repeat to happen. Notes pile up until a test
// clears them, which matters where several clicks are checked in turn.
class ScrollBars : public ControlTest {
 protected:
  HWND Bar(DWORD style = SBS_HORZ, int cx = 200, int cy = 17) {
    return Make("SCROLLBAR", "", style, 10, 10, cx, cy, 700);
  }
  std::vector<int> ScrollCodes() const {
    std::vector<int> out;
    for (const Note& n : notes)
      if (n.msg == WM_HSCROLL || n.msg == WM_VSCROLL) out.push_back(n.a);
    return out;
  }
};

TEST_F(ScrollBars, RangesAndPositions) {
  HWND b = Bar();
  int lo = -1, hi = -1;
  GetScrollRange(b, SB_CTL, &lo, &hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 0));  // a control starts empty
  SetScrollRange(b, SB_CTL, -255, 255, TRUE);
  GetScrollRange(b, SB_CTL, &lo, &hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(-255, 255));
  // SetScrollPos returns the position before the call: 0 here, then 252 on the next line, although
  // 300 was asked for there.
  EXPECT_EQ(SetScrollPos(b, SB_CTL, 252, TRUE), 0);
  EXPECT_EQ(SetScrollPos(b, SB_CTL, 300, TRUE), 252);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 255);  // clamped
  // Narrowing the range pulls the position in as well, from 255 to 10, without a new SetScrollPos.
  SetScrollRange(b, SB_CTL, 0, 10, FALSE);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 10);
  // A null or unknown handle reads as position 0.
  EXPECT_EQ(GetScrollPos(nullptr, SB_CTL), 0);
  EXPECT_EQ(GetScrollPos((HWND)0x7777, SB_VERT), 0);
  ExpectCodes({});
}

TEST_F(ScrollBars, ArrowsAndPagesSendTheirCodesPackedWithTheControl) {
  HWND b = Bar();
  SetScrollRange(b, SB_CTL, 0, 100, FALSE);
  // At 50 of 0 to 100 the thumb sits mid-bar, so x = 30 falls in the page area before it and x =
  // 170 in the one after.
  SetScrollPos(b, SB_CTL, 50, TRUE);
  std::vector<LPARAM> lparams;
  onScroll = [&](UINT, int, int) {};
  // Keeps each raw lParam for the packing check, then hands the message to Hear so it is still
  // noted.
  SetRecorderHandler(parent, [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_HSCROLL) lparams.push_back(l);
    return Hear(m, w, l);
  });
  struct Case {
    int x;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {5, {SB_LINEUP, SB_ENDSCROLL}},
      {195, {SB_LINEDOWN, SB_ENDSCROLL}},
      {30, {SB_PAGEUP, SB_ENDSCROLL}},
      {170, {SB_PAGEDOWN, SB_ENDSCROLL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    clock.Advance(1000);
    notes.clear();
    lparams.clear();
    Click(ScreenPoint(b, c.x, 8));
    PumpMessages();
    EXPECT_EQ(ScrollCodes(), c.codes);
    // The high word carries the control's handle, by which a parent tells its bars apart.
    for (LPARAM l : lparams) EXPECT_EQ(HIWORD(l), HandleToWord(b));
  }
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 50);  // the bar never moves itself
}

TEST_F(ScrollBars, AHeldArrowRepeatsOnTheClock) {
  HWND b = Bar();
  SetScrollRange(b, SB_CTL, 0, 100, FALSE);
  std::vector<DWORD> times;  // on the virtual clock
  onScroll = [&](UINT, int code, int) {
    if (code == SB_LINEDOWN) times.push_back(clock.Now());
  };
  POINT arrow = ScreenPoint(b, 195, 8);
  // The tracking loop calls the modal hook every turn: the test moves the clock there and lets
  // go after a while.
  int turns = 0;
  SetModalHook([&](HWND) {
    clock.Advance(10);
    // A hundred turns of 10 ms hold the arrow for 1000 ms of virtual time. The release has to come
    // from here, because MouseDown and PumpMessages below do not return to the test while the bar
    // tracks.
    if (++turns == 100) MouseUp(arrow);
  });
  MouseDown(arrow);
  PumpMessages();
  SetModalHook(nullptr);
  // After the first code come a wait of 330 ms and then steps of 55 ms, so four codes need about
  // 440 of the 1000 ms.
  ASSERT_GE(times.size(), 4u);
  EXPECT_GE(times[1] - times[0], 330u);  // the first repeat waits
  for (size_t i = 2; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 55u);
  EXPECT_EQ(ScrollCodes().back(), SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, DraggingTheThumbTracksAndEndsWithThePosition) {
  HWND b = Bar();
  SetScrollRange(b, SB_CTL, 0, 100, FALSE);
  SetScrollPos(b, SB_CTL, 0, TRUE);
  // At position 0 the thumb lies next to the left arrow, so x = 25 takes hold of it.
  Drag(ScreenPoint(b, 25, 8), ScreenPoint(b, 180, 8), 4);
  PumpMessages();
  std::vector<Note> got = notes;
  ASSERT_GE(got.size(), 4u);
  int last = -1;
  // The last two notes are the final position and the end code, checked after the loop; all before
  // them must be tracking with a rising position.
  for (size_t i = 0; i + 2 < got.size(); ++i) {
    EXPECT_EQ(got[i].a, SB_THUMBTRACK);
    EXPECT_GT(got[i].b, last);
    last = got[i].b;
  }
  EXPECT_EQ(got[got.size() - 2].a, SB_THUMBPOSITION);
  EXPECT_EQ(got[got.size() - 2].b, 100);
  EXPECT_EQ(got.back().a, SB_ENDSCROLL);
  // Dragging only reports positions. The parent never calls SetScrollPos here, so the bar still
  // reads 0.
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 0);
}

TEST_F(ScrollBars, KeysOnAFocusedBar) {
  HWND b = Bar(SBS_VERT | WS_TABSTOP, 17, 200);
  SetScrollRange(b, SB_CTL, 0, 10, FALSE);
  SetFocus(b);
  for (int vk : {VK_DOWN, VK_PRIOR, VK_HOME}) PressKey(vk);
  PumpMessages();
  EXPECT_EQ(ScrollCodes(),
            (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
  for (const Note& n : notes) EXPECT_EQ(n.msg, (UINT)WM_VSCROLL);
}

TEST_F(ScrollBars, DisabledBarsAndArrowsDoNothing) {
  HWND b = Bar();
  // The range is still 0 to 0, so this click must add nothing to the codes checked at the end.
  Click(ScreenPoint(b, 195, 8));  // an empty range
  PumpMessages();
  SetScrollRange(b, SB_CTL, 0, 10, FALSE);
  EXPECT_TRUE(EnableScrollBar(b, SB_CTL, ESB_DISABLE_RIGHT));
  // The second call returns FALSE because the arrow is already disabled and nothing changes.
  EXPECT_FALSE(EnableScrollBar(b, SB_CTL, ESB_DISABLE_RIGHT));
  clock.Advance(1000);
  Click(ScreenPoint(b, 195, 8));
  clock.Advance(1000);
  // Only the right arrow was disabled, so the left one still sends its code.
  Click(ScreenPoint(b, 5, 8));
  PumpMessages();
  EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollBars, AWindowsOwnBarsTellTheWindowItself) {
  std::vector<std::pair<int, LPARAM>> heard;
  HWND w = CreateRecorder(&log, "w", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 300, 100, 200, 150, nullptr, 0, 0,
                          [&](HWND, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
                            if (m == WM_VSCROLL) heard.emplace_back((int)wp, lp);
                            return std::nullopt;
                          });
  PumpMessages();
  int lo, hi;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  // A window's own bar starts with the range 0 to 100, unlike the control, which starts at 0 to 0.
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 100));
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  // The down arrow at the bottom of the bar, right of the client area.
  POINT down{wr.right - 1 - 8, wr.bottom - 1 - 8};
  Click(down);
  PumpMessages();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, SB_LINEDOWN);
  // No control sent this message, so the high word is zero where a control's handle would be.
  EXPECT_EQ(HIWORD(heard[0].second), 0);
  EXPECT_EQ(heard[1].first, SB_ENDSCROLL);
  // The arrow is drawn: its black frame at the bar's corner.
  EXPECT_EQ(ScreenPixel(wr.right - 2, wr.top + 1), 0x000000u);
  // An empty range hides the bar and the client area grows; a range shows it again.
  int before = cr.right;
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.right, before + GetSystemMetrics(SM_CXVSCROLL));
  SetScrollRange(w, SB_VERT, 0, 5, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  // SB_BOTH adds the horizontal bar to the vertical one already there, and the SB_HORZ call below
  // takes only that one away.
  ShowScrollBar(w, SB_BOTH, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
  ShowScrollBar(w, SB_HORZ, FALSE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_HSCROLL);
}

}  // namespace
}  // namespace kv::test
