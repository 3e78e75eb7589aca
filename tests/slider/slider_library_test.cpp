// The library's start-up and exit, and the dialog editor's entries SLIDERINFO and SLIDERFLAGS.
#include <cstring>
#include <string>

#include "platform/kernel/memory.h"
#include "slider/slider_editor.h"
#include "tests/slider/slider_fixture.h"

namespace kv::test {
namespace {

// Looks up an export and gives it the caller's function type. A missing export stays null through
// both casts, so a test can check for it before the call.
template <class F>
F Entry(HINSTANCE lib, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

TEST(SliderLibrary, LoadingRegistersTheClassAndUnloadingRemovesIt) {
  ScopedWindowManager wm;
  WNDCLASS wc{};
  // The class must be absent before the load, or finding it afterwards would prove nothing about
  // the library.
  ASSERT_FALSE(GetClassInfo(nullptr, SLIDER_CLASS, &wc));
  HINSTANCE lib = LoadLibrary("GLIDEBAR.DLL");
  ASSERT_GE((uintptr_t)lib, 32u);
  ASSERT_TRUE(GetClassInfo(nullptr, SLIDER_CLASS, &wc));  // a global class: any module finds it
  EXPECT_EQ(wc.style, (UINT)(CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(wc.cbWndExtra, 18);
  EXPECT_EQ(wc.cbClsExtra, 0);
  EXPECT_EQ(wc.hbrBackground, nullptr);
  EXPECT_NE(wc.hCursor, nullptr);  // the library's "HAND"
  EXPECT_EQ(wc.hCursor, LoadCursor(lib, "HAND"));
  // The registered procedure and the exported one are compared by address, so both names must lead
  // to the same function.
  EXPECT_EQ((void*)wc.lpfnWndProc, (void*)GetProcAddress(lib, "SLIDERWNDFN"));
  FreeLibrary(lib);
  EXPECT_FALSE(GetClassInfo(nullptr, SLIDER_CLASS, &wc));
}

// The test takes the class name first, so the library's own registration meets a duplicate. The
// load must then report the error and leave no module behind.
TEST(SliderLibrary, AFailedRegistrationFailsTheLoad) {
  ScopedWindowManager wm;
  WNDCLASS taken{};
  taken.style = CS_GLOBALCLASS;
  taken.lpfnWndProc = DefWindowProc;
  taken.lpszClassName = SLIDER_CLASS;
  ASSERT_NE(RegisterClass(&taken), 0);
  HINSTANCE lib = LoadLibrary("GLIDEBAR.DLL");
  EXPECT_EQ((uintptr_t)lib, (uintptr_t)LOADERR_LOADFAILED);
  EXPECT_EQ(GetModuleHandle("GLIDEBAR"), nullptr);
  // The class was registered with a null instance, so it is removed with one too.
  UnregisterClass(SLIDER_CLASS, nullptr);
}

TEST(SliderLibrary, SliderFlagsWritesWithinTheBuffer) {
  ScopedWindowManager wm;
  HINSTANCE lib = LoadLibrary("GLIDEBAR.DLL");
  ASSERT_GE((uintptr_t)lib, 32u);
  auto flags = Entry<WORD (*)(DWORD, LPSTR, WORD)>(lib, "SLIDERFLAGS");
  ASSERT_NE(flags, nullptr);
  struct Case {
    DWORD style;
    WORD size;
    const char* text;
  };
  // The size counts the terminator. The full text for both styles is 15 + 3 + 11 = 29 characters,
  // so 30 bytes hold it whole, 29 leave 28 characters and 8 leave 7. A size of 1 has room for the
  // terminator alone.
  const Case cases[] = {
      {0, 64, ""},
      {SLDS_STEREO, 64, "SLDS_STEREO"},
      {SLDS_HORIZONTAL, 64, "SLDS_HORIZONTAL"},
      {SLDS_HORIZONTAL | SLDS_STEREO, 64, "SLDS_HORIZONTAL | SLDS_STEREO"},
      {WS_CHILD | WS_VISIBLE | SLDS_STEREO, 64, "SLDS_STEREO"},  // the window styles are not its business
      // Mended: the text was built in the caller's buffer whatever its size (33 bytes at most).
      {SLDS_HORIZONTAL | SLDS_STEREO, 30, "SLDS_HORIZONTAL | SLDS_STEREO"},
      {SLDS_HORIZONTAL | SLDS_STEREO, 29, "SLDS_HORIZONTAL | SLDS_STERE"},
      {SLDS_HORIZONTAL | SLDS_STEREO, 8, "SLDS_HO"},
      {SLDS_STEREO, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Sixteen marker bytes follow the space the function is told of: for size 8 the string is 24
    // long, and bytes 8 to 23 must still be '#' after the call.
    std::string buffer(c.size + 16, '#');
    WORD n = flags(c.style, buffer.data(), c.size);
    // The returned length is that of the text written after cutting, without the terminator.
    EXPECT_EQ(n, strlen(c.text));
    EXPECT_STREQ(buffer.c_str(), c.text);
    EXPECT_EQ(buffer.substr(c.size), std::string(16, '#'));  // nothing past the buffer
  }
  // A null buffer gives length 0, and with size 0 not even a terminator may be written.
  EXPECT_EQ(flags(SLDS_STEREO, nullptr, 20), 0);
  char untouched = '#';
  EXPECT_EQ(flags(SLDS_STEREO, &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
  FreeLibrary(lib);
}

TEST(SliderLibrary, SliderInfoDescribesTheClassForTheEditor) {
  ScopedWindowManager wm;
  HINSTANCE lib = LoadLibrary("GLIDEBAR.DLL");
  ASSERT_GE((uintptr_t)lib, 32u);
  auto info = Entry<HGLOBAL (*)()>(lib, "SLIDERINFO");
  auto addType = Entry<decltype(&SLIDERINFOADDTYPE)>(lib, "SLIDERINFOADDTYPE");
  ASSERT_NE(info, nullptr);
  ASSERT_NE(addType, nullptr);
  HGLOBAL h = info();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 512u);
  auto* ci = static_cast<CTLINFO*>(GlobalLock(h));
  EXPECT_EQ(ci->wVersion, 0x0100);
  EXPECT_EQ(ci->wCtlTypes, 1);
  EXPECT_STREQ(ci->szClass, "KorvelSlider");
  EXPECT_STREQ(ci->szTitle, "KorvelSlider");
  EXPECT_EQ(ci->Type[0].wType, 0);
  EXPECT_EQ(ci->Type[0].wWidth, 12);
  EXPECT_EQ(ci->Type[0].wHeight, 40);
  EXPECT_EQ(DWORD(ci->Type[0].dwStyle), (DWORD)WS_CHILD);  // packed: compared by value
  EXPECT_STREQ(ci->Type[0].szDescr, "KorvelSlider");
  // The lock ends before the block is handed on by handle; the pointer is fetched again
  // afterwards, since a movable block may have another address by then.
  GlobalUnlock(h);
  // Up to 12 types; a 13th is refused. A description longer than its field is cut, terminated.
  for (int i = 1; i < 12; ++i) EXPECT_TRUE(addType(h, (WORD)i, 10, 10, 0, "a description far too long for it"));
  // SLIDERINFO filled one entry and the loop added eleven, so the table is full here.
  EXPECT_FALSE(addType(h, 12, 10, 10, 0, "13th"));
  ci = static_cast<CTLINFO*>(GlobalLock(h));
  EXPECT_EQ(ci->wCtlTypes, 12);
  // The 33-character description keeps its first 21 characters.
  EXPECT_EQ(strlen(ci->Type[11].szDescr), 21u);
  GlobalUnlock(h);
  GlobalFree(h);  // the editor frees it
  FreeLibrary(lib);
}

}  // namespace
}  // namespace kv::test
