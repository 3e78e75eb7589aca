// The style dialog through SLIDERSTYLE, against a small harness that plays the dialog editor: a
// window of its own, a CTLSTYLE in global memory and the id callbacks.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "tests/slider/slider_fixture.h"

namespace kv::test {
namespace {

// The callbacks are plain functions without a context argument, so the texts they were asked about
// are kept in a global, which the fixture's constructor empties for each test.
std::vector<std::string> g_textsAsked;

// The editor's callbacks: ids are decimal numbers from 1 to 65535.
DWORD CALLBACK StrToId(LPSTR text) {
  g_textsAsked.push_back(text);
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  // The whole text must be a number: "2001" passes, while "x7" stops at its first character and an
  // empty text has no digits. Zero, negative values and 65536 are out of range.
  bool ok = *text && end && !*end && v > 0 && v < 0x10000;
  // The low word tells whether the text was accepted and the high word carries the id, so "2001"
  // gives MAKELONG(1, 2001).
  return MAKELONG(ok ? 1 : 0, ok ? (WORD)v : 0);
}

WORD CALLBACK IdToStr(WORD id, LPSTR buf, WORD size) {
  int n = snprintf(buf, size, "%u", id);
  // snprintf returns the length the full text needs, so a cut text reports what fits: 1008 into 3
  // bytes writes "10" and returns 2.
  return (WORD)(n < size ? n : size - 1);
}

class SliderStyle : public SliderTest {
 protected:
  using Step = std::function<void(HWND)>;

  SliderStyle() {
    g_textsAsked.clear();
    style = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(CTLSTYLE));
    auto* s = static_cast<CTLSTYLE*>(GlobalLock(style));
    s->wId = 1008;
    // The last bit lies in the low word beside the slider styles. OK must drop it and Cancel must
    // keep it, which shows whether the word was rebuilt or left alone.
    s->dwStyle = WS_CHILD | WS_VISIBLE | SLDS_STEREO | 0x0010;
    snprintf(s->szClass, sizeof s->szClass, "%s", SLIDER_CLASS);
    GlobalUnlock(style);
  }
  ~SliderStyle() override {
    SetModalHook(nullptr);
    GlobalFree(style);
  }

  // Runs the steps one at a time whenever the dialog has read all input; then Escape.
  BOOL Run(std::vector<Step> steps) {
    size_t next = 0;
    int overrun = 0;
    // The hook refers to locals of this function, so it has to be removed before the return.
    SetModalHook([&](HWND dlg) {
      // Input injected by one step is still queued when the step returns; waiting for an empty
      // queue lets the next step see its effect.
      if (GetInputState()) return;
      if (next < steps.size())
        steps[next++](dlg);
      else if (++overrun < 20)
        PressKey(VK_ESCAPE);
    });
    auto entry = reinterpret_cast<BOOL (*)(HWND, HGLOBAL, LPFNSTRTOID, LPFNIDTOSTR)>(
        reinterpret_cast<void*>(GetProcAddress(lib, "SLIDERSTYLE")));
    EXPECT_NE(entry, nullptr);
    BOOL ok = entry ? entry(parent, style, StrToId, IdToStr) : FALSE;
    SetModalHook(nullptr);
    // A dialog that closes too early leaves steps unrun, and this catches it.
    EXPECT_EQ(next, steps.size());
    return ok;
  }
  CTLSTYLE Style() {
    CTLSTYLE copy = *static_cast<CTLSTYLE*>(GlobalLock(style));
    GlobalUnlock(style);
    return copy;
  }
  static void ClickItem(HWND dlg, int id) { Click(ScreenPoint(GetDlgItem(dlg, id), 4, 4)); }
  static void ReplaceId(HWND dlg, const std::string& text) {
    HWND edit = GetDlgItem(dlg, 100);
    SetFocus(edit);
    // With everything selected, typed text replaces the old id. An empty text types nothing, so
    // Backspace has to delete the selection.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    if (text.empty())
      PressKey(VK_BACK);
    else
      TypeText(text);
  }

  HGLOBAL style = nullptr;
};

TEST_F(SliderStyle, ShowsTheControlAndOkWritesTheStyleBits) {
  std::string idText;
  bool horizontal = true, stereo = false, okEnabled = false, property = false;
  char caption[64] = {};
  BOOL ok = Run({
      [&](HWND dlg) {
        char text[32];
        GetDlgItemText(dlg, 100, text, sizeof text);
        idText = text;
        GetWindowText(dlg, caption, sizeof caption);
        horizontal = IsDlgButtonChecked(dlg, 201) != 0;
        stereo = IsDlgButtonChecked(dlg, 202) != 0;
        okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
        property = GetProp(parent, "CtlDlgStyleData") != nullptr;
        // The states are read before these clicks toggle them: horizontal goes from off to on and
        // stereo from on to off, which leaves SLDS_HORIZONTAL alone in the low word.
        ClickItem(dlg, 201);
        ClickItem(dlg, 202);
      },
      [&](HWND dlg) { ReplaceId(dlg, "2001"); },
      [&](HWND dlg) { ClickItem(dlg, IDOK); },
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(idText, "1008");
  EXPECT_STREQ(caption, "Slider Button Style...");
  EXPECT_FALSE(horizontal);
  EXPECT_TRUE(stereo);
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(property);
  CTLSTYLE s = Style();
  EXPECT_EQ(WORD(s.wId), 2001);
  // The low word is rebuilt from the check boxes; the window styles stay.
  EXPECT_EQ(DWORD(s.dwStyle), (DWORD)(WS_CHILD | WS_VISIBLE | SLDS_HORIZONTAL));
  EXPECT_EQ(g_textsAsked, std::vector<std::string>{"2001"});
  EXPECT_EQ(GetProp(parent, "CtlDlgStyleData"), nullptr);
}

TEST_F(SliderStyle, EmptyIdDisablesOkAndARefusedIdKeepsTheDialogOpen) {
  bool emptyEnabled = true, typedEnabled = false, stillOpen = false;
  BOOL ok = Run({
      [&](HWND dlg) { ReplaceId(dlg, ""); },
      [&](HWND dlg) {
        emptyEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
        ReplaceId(dlg, "x7");
      },
      [&](HWND dlg) {
        typedEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK));
        // This changes a check box before the refused OK, so the unchanged style at the end proves
        // that neither the refusal nor Cancel wrote anything back.
        ClickItem(dlg, 201);
        ClickItem(dlg, IDOK);
      },
      [&](HWND dlg) {
        stillOpen = IsWindowVisible(dlg);
        ClickItem(dlg, IDCANCEL);
      },
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(emptyEnabled);
  EXPECT_TRUE(typedEnabled);
  EXPECT_TRUE(stillOpen);
  // One entry means that the emptied field was never passed to the callback, and neither was the
  // text on Cancel.
  EXPECT_EQ(g_textsAsked, std::vector<std::string>{"x7"});
  CTLSTYLE s = Style();
  EXPECT_EQ(WORD(s.wId), 1008);
  EXPECT_EQ(DWORD(s.dwStyle), (DWORD)(WS_CHILD | WS_VISIBLE | SLDS_STEREO | 0x0010));
  EXPECT_EQ(GetProp(parent, "CtlDlgStyleData"), nullptr);
}

}  // namespace
}  // namespace kv::test
