// The slider control by messages: the value-to-pixel mapping, clamping and notifications, the
// lock and its order of notifications, setting the range, clicks, painting.
#include "platform/testsupport/screen_seam.h"
#include "tests/slider/slider_fixture.h"

namespace kv::test {
namespace {

class SliderControl : public SliderTest {};

TEST_F(SliderControl, ValueAndPixelTable) {
  struct Case {
    const char* what;
    DWORD style;
    int cx, cy;
    int min, max;
    int value;
    int pixel;  // SLDW_THUMB1 after SLDM_SETPOS(value)
    int snap;   // SLDM_SNAPVALUE(value): the pixel's value, not clamped
  };
  const Case cases[] = {
      // A width of 100 gives a slider 99 wide: 78 pixels of travel.
      {"horizontal, minimum", SLDS_HORIZONTAL, 100, 20, 0, 100, 0, 0, 0},
      {"horizontal, middle", SLDS_HORIZONTAL, 100, 20, 0, 100, 50, 39, 50},
      {"horizontal, maximum maps above it", SLDS_HORIZONTAL, 100, 20, 0, 100, 100, 78, 101},
      {"horizontal, odd width kept", SLDS_HORIZONTAL, 101, 20, 0, 100, 100, 80, 101},
      {"horizontal, signed range", SLDS_HORIZONTAL, 100, 20, -50, 50, 0, 39, 0},
      {"vertical, minimum at the bottom", 0, 20, 100, 0, 100, 0, 79, 0},
      {"vertical, middle", 0, 20, 100, 0, 100, 50, 40, 50},
      {"vertical, maximum at the top", 0, 20, 100, 0, 100, 100, 0, 101},
      {"min equal to max", SLDS_HORIZONTAL, 100, 20, 5, 5, 5, 0, 5},
      {"min equal to max, vertical", 0, 20, 100, 5, 5, 5, 0, 5},
      // Mended: 22 pixels high divided by zero; shorter ones by a negative number.
      {"vertical, 22 high", 0, 20, 22, 0, 100, 50, 1, 0},
      {"vertical, 10 high", 0, 20, 10, 0, 100, 50, -6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND s = Slider(c.style, 10, 10, c.cx, c.cy);
    ASSERT_NE(s, nullptr);
    Range(s, c.min, c.max);
    SendMessage(s, SLDM_SETPOS, (WPARAM)(WORD)(short)c.value, 0);
    EXPECT_EQ(SendMessage(s, SLDM_GETPOS, 0, 0), c.value);
    EXPECT_EQ(Pixel(s), c.pixel);
    EXPECT_EQ(SendMessage(s, SLDM_SNAPVALUE, (WPARAM)(WORD)(short)c.value, 0), c.snap);
    DestroyWindow(s);
  }
}

TEST_F(SliderControl, CreationSetsUpQuietly) {
  HWND s = Slider(SLDS_HORIZONTAL | SLDS_STEREO, 10, 10, 100, 20);
  EXPECT_EQ((DWORD)SendMessage(s, SLDM_GETRANGE, 0, 0), (DWORD)MAKELONG(0, 100));
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS2, 0, 0), 0);
  EXPECT_EQ(SendMessage(s, SLDM_GETLOCK, 0, 0), 0);
  EXPECT_EQ(GetWindowWord(s, SLDW_NOTIFY), 1);
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), 0x0100);  // DLGC_STATIC: never the focus
  EXPECT_TRUE(notes.empty());
}

TEST_F(SliderControl, SetPosClampsAndNotifiesOnce) {
  struct Case {
    DWORD style;
    UINT msg;
    int code;
  };
  for (Case c : {Case{SLDS_HORIZONTAL, SLDM_SETPOS, SLDN_POSCHANGED}, Case{SLDS_STEREO, SLDM_SETPOS, SLDN_POS1CHANGED},
                 Case{SLDS_STEREO, SLDM_SETPOS2, SLDN_POS2CHANGED}}) {
    SCOPED_TRACE(c.code);
    HWND s = Slider(c.style, 10, 10, 30, 120, 9);
    notes.clear();
    SendMessage(s, c.msg, 150, 0);  // beyond the range: the nearest end
    SendMessage(s, c.msg, 100, 0);  // the same value again: nothing
    SendMessage(s, c.msg, (WPARAM)(WORD)-5, 0);
    ASSERT_EQ(notes.size(), 2u);
    int first = c.msg == SLDM_SETPOS ? notes[0].pos1 : notes[0].pos2;
    int second = c.msg == SLDM_SETPOS ? notes[1].pos1 : notes[1].pos2;
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, 0);
    for (const Notification& n : notes) {
      EXPECT_EQ(n.id, 9);
      EXPECT_EQ(n.slider, s);
      EXPECT_EQ(n.code, c.code);
    }
    DestroyWindow(s);
  }
}

TEST_F(SliderControl, LockedThumbsMoveTogetherPartnerFirst) {
  HWND s = Slider(SLDS_HORIZONTAL | SLDS_STEREO, 10, 10, 200, 30);
  SendMessage(s, SLDM_SETPOS, 90, 0);
  SendMessage(s, SLDM_SETPOS2, 95, 0);
  SendMessage(s, SLDM_SETLOCK, 1, 0);
  notes.clear();
  // Thumb 2 can go only 5 further: it stops at 100, and thumb 1 moves by as much.
  SendMessage(s, SLDM_SETPOS, 100, 0);
  std::vector<Notification> want = {{7, s, SLDN_POS2CHANGED, 90, 100}, {7, s, SLDN_POS1CHANGED, 95, 100}};
  EXPECT_EQ(notes, want);
  // Nothing moves when the partner is at the end already.
  notes.clear();
  SendMessage(s, SLDM_SETPOS, 99, 0);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS, 0, 0), 95);
  // Moving thumb 2 moves thumb 1 first; at the lower end thumb 1 stops thumb 2 as well.
  SendMessage(s, SLDM_SETPOS2, 50, 0);
  SendMessage(s, SLDM_SETPOS, (WPARAM)(WORD)-20, 0);
  want = {{7, s, SLDN_POS1CHANGED, 45, 100},
          {7, s, SLDN_POS2CHANGED, 45, 50},
          {7, s, SLDN_POS2CHANGED, 45, 5},
          {7, s, SLDN_POS1CHANGED, 0, 5}};
  EXPECT_EQ(notes, want);
  // Unlocked, each thumb moves alone.
  SendMessage(s, SLDM_SETLOCK, 0, 0);
  notes.clear();
  SendMessage(s, SLDM_SETPOS, 10, 0);
  EXPECT_EQ(notes, (std::vector<Notification>{{7, s, SLDN_POS1CHANGED, 10, 5}}));
}

TEST_F(SliderControl, SetRangeWhileLockedClampsQuietly) {
  HWND s = Slider(SLDS_HORIZONTAL | SLDS_STEREO, 10, 10, 100, 30);
  SendMessage(s, SLDM_SETPOS, 30, 0);
  SendMessage(s, SLDM_SETPOS2, 40, 0);
  SendMessage(s, SLDM_SETLOCK, 1, 0);
  notes.clear();
  Range(s, 0, 50);
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS, 0, 0), 30);
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS2, 0, 0), 40);
  Range(s, 35, 60);  // thumb 1 clamps; the lock does not drag thumb 2 along
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS, 0, 0), 35);
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS2, 0, 0), 40);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(GetWindowWord(s, SLDW_NOTIFY), 1);
  EXPECT_EQ(GetWindowWord(s, SLDW_BUSY), 0);
}

TEST_F(SliderControl, SetRangeMovesTheThumbEvenWhenTheValueStays) {
  // Mended: a position one below the new minimum came out as the stored "plus one" value, so the
  // thumb kept the old range's pixel.
  HWND s = Slider(SLDS_HORIZONTAL, 10, 10, 100, 20);
  SendMessage(s, SLDM_SETPOS, 9, 0);
  ASSERT_EQ(Pixel(s), 7);  // 9 * 78 / 100
  Range(s, 10, 110);
  EXPECT_EQ(SendMessage(s, SLDM_GETPOS, 0, 0), 10);
  EXPECT_EQ(Pixel(s), 0);
  Range(s, 0, 20);  // the value stays, the pixel follows the range
  EXPECT_EQ(Pixel(s), 39);
}

TEST_F(SliderControl, ClicksOnTheGrooveAndDoubleClicks) {
  HWND s = Slider(SLDS_HORIZONTAL | SLDS_STEREO, 10, 10, 201, 30);
  SendMessage(s, SLDM_SETPOS, 20, 0);
  SendMessage(s, SLDM_SETPOS2, 60, 0);
  PumpMessages();
  notes.clear();
  // Thumb 2 is the upper half (from 1 to 16 across), at 60 * 180 / 100 = 108.
  POINT onThumb2 = ScreenPoint(s, 108 + 10, 8);
  POINT onGroove = ScreenPoint(s, 180, 8);
  Click(onGroove);
  PumpMessages();
  EXPECT_TRUE(notes.empty());
  Click(onThumb2);
  Click(onThumb2);  // within the double-click time of the virtual clock
  PumpMessages();
  EXPECT_EQ(notes, (std::vector<Notification>{{7, s, SLDN_DBLCLK2, 20, 60}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SliderControl, PaintsTheThumbWhereItsPixelIs) {
  HWND s = Slider(SLDS_HORIZONTAL, 20, 20, 201, 24);
  PumpMessages();
  SendMessage(s, SLDM_SETPOS, 50, 0);  // pixel 90, painted at once
  POINT org = ScreenPoint(s, 0, 0);
  auto at = [&](int x, int y) { return ScreenPixel(org.x + x, org.y + y); };
  EXPECT_EQ(at(90 + 10, 12), 0x000000u);  // the middle of the black thumb
  EXPECT_EQ(at(40, 5), 0xC0C0C0u);        // the band beside it
  // Moved by message, the thumb is painted at its new place at once.
  SendMessage(s, SLDM_SETPOS, 0, 0);
  EXPECT_EQ(at(10, 12), 0x000000u);
  EXPECT_EQ(at(100, 5), 0xC0C0C0u);
}

}  // namespace
}  // namespace kv::test
