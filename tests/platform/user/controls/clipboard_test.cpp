// The clipboard (round trips, ownership of the handles, opening rules, registered formats,
// delayed rendering) and file drops (WM_DROPFILES and the DragQuery calls).
#include <cstring>

#include "platform/kernel/memory.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

// Copies n bytes into a new movable block, which has to be locked to get an address. The block is
// the caller's until SetClipboardData accepts it.
HGLOBAL Block(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)n);
  memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

// Takes the whole block, ending zero included, so the expected strings need a length too: "clip"
// is compared as 5 bytes.
std::string Contents(HGLOBAL h) {
  const char* p = (const char*)GlobalLock(h);
  std::string s(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

class Clipboard : public ControlTest {
 protected:
  // The clipboard is not part of the fixture and may still hold what an earlier test left. It has
  // to be open before it can be emptied.
  Clipboard() {
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
  }
};

TEST_F(Clipboard, TextAndDibRoundTripBetweenWindows) {
  HWND writer = Make("STATIC", "", 0, 0, 0, 10, 10, 1);
  HWND reader = Make("STATIC", "", 0, 20, 0, 10, 10, 2);
  // A 2 x 1 24-bit DIB: the header and one padded row.
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = 2;
  bih.biHeight = 1;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  std::string dib(reinterpret_cast<const char*>(&bih), sizeof bih);
  // Two pixels of 3 bytes make 6, and DIB rows are padded to a multiple of 4, hence 8. Colours are
  // stored blue first, so these are a red and a green pixel. The length is needed because the data
  // starts with a zero.
  dib += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  ASSERT_TRUE(OpenClipboard(writer));
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL text = Block("clip", 5), image = Block(dib.data(), dib.size());
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
  EXPECT_EQ(SetClipboardData(CF_DIB, image), image);
  EXPECT_EQ(GetClipboardOwner(), writer);
  EXPECT_TRUE(CloseClipboard());

  // Which formats there are can be asked while the clipboard is closed; their data can't.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(reader));
  // Each call takes the format the last one gave, beginning with 0, and a result of 0 marks the
  // end.
  EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), (UINT)CF_DIB);
  EXPECT_EQ(EnumClipboardFormats(CF_DIB), 0u);
  EXPECT_EQ(Contents(GetClipboardData(CF_TEXT)), std::string("clip", 5));
  EXPECT_EQ(Contents(GetClipboardData(CF_DIB)), dib);
  EXPECT_EQ(GetClipboardData(CF_WAVE), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

TEST_F(Clipboard, TheClipboardOwnsWhatItIsGiven) {
  std::vector<HWND> destroyed;
  HWND first = CreateRecorder(&log, "first", WS_POPUP, 0, 0, 10, 10, nullptr, 0, 0,
                              [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                if (m == WM_DESTROYCLIPBOARD) destroyed.push_back(h);
                                return std::nullopt;
                              });
  HWND second = Make("STATIC", "", 0, 0, 0, 10, 10, 2);
  ASSERT_TRUE(OpenClipboard(first));
  EmptyClipboard();
  HGLOBAL a = Block("a", 2), b = Block("b", 2);
  SetClipboardData(CF_TEXT, a);
  SetClipboardData(CF_TEXT, b);  // replaces and frees the first
  // GlobalSize gives 0 for a handle that has been freed, which is how the test sees who owned the
  // block.
  EXPECT_EQ(GlobalSize(a), 0u);
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(second));
  // Emptying tells the old owner with WM_DESTROYCLIPBOARD, frees the data and makes second the
  // owner. The list holds first just once: its own EmptyClipboard came before it owned anything.
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(destroyed, std::vector<HWND>{first});
  EXPECT_EQ(GlobalSize(b), 0u);  // freed by the clipboard
  EXPECT_EQ(GetClipboardOwner(), second);
  // Only one window has it open at a time.
  EXPECT_FALSE(OpenClipboard(first));
  CloseClipboard();
  EXPECT_EQ(SetClipboardData(CF_TEXT, Block("x", 2)), nullptr);  // refused: not open
  EXPECT_FALSE(EmptyClipboard());
}

TEST_F(Clipboard, RegisteredFormatsAndDelayedRendering) {
  UINT f = RegisterClipboardFormat("Korvel Clip");
  EXPECT_GE(f, 0xC000u);
  // Names are matched without regard to case, so this finds the same format, and the name read
  // back keeps its first spelling.
  EXPECT_EQ(RegisterClipboardFormat("KORVEL CLIP"), f);
  EXPECT_NE(RegisterClipboardFormat("Other"), f);
  char name[32];
  // The count leaves out the ending zero: "Korvel Clip" has 11 characters.
  EXPECT_EQ(GetClipboardFormatName(f, name, sizeof name), 11);
  EXPECT_STREQ(name, "Korvel Clip");
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);

  int asked = 0;
  HWND owner = CreateRecorder(&log, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, 0, 0,
                              [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                if (m == WM_RENDERFORMAT) {
                                  ++asked;
                                  // The reader has the clipboard open when this message comes, so
                                  // the owner sets the data without opening it. wParam is the
                                  // format wanted.
                                  SetClipboardData((UINT)w, Block("late", 5));
                                  return 0;
                                }
                                return std::nullopt;
                              });
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // A null handle promises the data for later. The format counts as available at once, and the
  // owner is asked when somebody first reads it.
  SetClipboardData(f, nullptr);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(f));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Contents(GetClipboardData(f)), std::string("late", 5));
  EXPECT_EQ(Contents(GetClipboardData(f)), std::string("late", 5));
  // Two reads make one request, because the rendered block stays on the clipboard.
  EXPECT_EQ(asked, 1);
  CloseClipboard();
}

class FileDrops : public ControlTest {
 protected:
  // A drop is read with the input and then posted: two rounds of the queue deliver it.
  static void PumpDrops() {
    PumpMessages();
    PumpMessages();
  }
};

TEST_F(FileDrops, AcceptingWindowsGetTheFilesAndThePoint) {
  HDROP got = nullptr;
  HWND target = nullptr;
  HWND frame = CreateRecorder(&log, "frame", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0, 0,
                              [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                if (m == WM_DROPFILES) {
                                  // The handler only keeps the handle, so it stays valid for the
                                  // queries below until DragFinish.
                                  got = (HDROP)w;
                                  target = h;
                                }
                                return std::nullopt;
                              });
  HWND child = CreateRecorder(&log, "child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, frame, 5);
  PumpMessages();
  DropFiles(ScreenPoint(child, 5, 5), {"/tmp/a clip.avi"});
  PumpDrops();
  EXPECT_EQ(got, nullptr);  // nobody accepts files yet

  DragAcceptFiles(frame, TRUE);
  EXPECT_TRUE(GetWindowLong(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  DropFiles(ScreenPoint(child, 5, 5), {"/tmp/a clip.avi", "/media/x/second.wav"});
  PumpDrops();
  ASSERT_TRUE(got);
  EXPECT_EQ(target, frame);  // the child does not take files: its parent does
  // An index of 0xFFFF asks for the number of files, and so does its 32-bit form in the next
  // check.
  EXPECT_EQ(DragQueryFile(got, 0xFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFile(got, 0xFFFFFFFFu, nullptr, 0), 2u);
  // Without a buffer the answer is the length of the name, not counting the ending zero.
  EXPECT_EQ(DragQueryFile(got, 1, nullptr, 0), 19u);
  char buf[64];
  EXPECT_EQ(DragQueryFile(got, 0, buf, sizeof buf), 15u);
  EXPECT_STREQ(buf, "/tmp/a clip.avi");
  // The size includes the ending zero, so 7 leaves room for the 6 characters of "/media".
  EXPECT_EQ(DragQueryFile(got, 1, buf, 7), 6u);
  EXPECT_STREQ(buf, "/media");
  EXPECT_EQ(DragQueryFile(got, 2, buf, sizeof buf), 0u);
  POINT pt;
  EXPECT_TRUE(DragQueryPoint(got, &pt));
  // The point is relative to the window that accepts the drop: the child sits at 10, 10 in the
  // frame and the drop is 5, 5 inside it, so 10 + 5 = 15.
  EXPECT_EQ(pt.x, 15);
  EXPECT_EQ(pt.y, 15);
  DragFinish(got);
  // The drop is a global memory block; a size of 0 shows that DragFinish freed it, and later
  // queries on the handle find no files.
  EXPECT_EQ(GlobalSize(got), 0u);
  EXPECT_EQ(DragQueryFile(got, 0xFFFF, nullptr, 0), 0u);

  got = nullptr;
  // Withdrawing the acceptance must stop later drops; got was reset so that a new one would show.
  DragAcceptFiles(frame, FALSE);
  DropFiles(ScreenPoint(child, 5, 5), {"/tmp/b.avi"});
  PumpDrops();
  EXPECT_EQ(got, nullptr);
}

}  // namespace
}  // namespace kv::test
