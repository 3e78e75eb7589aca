// CBitmapButton: AutoLoad picks the bitmaps named after the caption, sizes the button to the up
// bitmap, and draws the picture of its state.
#include <gtest/gtest.h>

#include "platform/mfc/afxext.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

class BitmapButtonTest : public WindowTest {};

COLORREF Shown(CWnd& button) {
  button.Invalidate();
  button.UpdateWindow();
  CClientDC dc(&button);
  return dc.GetPixel(5, 5);
}

TEST_F(BitmapButtonTest, AutoLoadTakesTheCaptionsBitmapsAndDrawsByState) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(210));
  CBitmapButton play;
  ASSERT_TRUE(play.AutoLoad(1100, &dlg));
  // PLAYU, PLAYD and PLAYX exist, PLAYF does not.
  EXPECT_NE(play.m_bitmap.m_hObject, nullptr);
  EXPECT_NE(play.m_bitmapSel.m_hObject, nullptr);
  EXPECT_EQ(play.m_bitmapFocus.m_hObject, nullptr);
  EXPECT_NE(play.m_bitmapDisabled.m_hObject, nullptr);
  CRect rect;
  play.GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 24);  // the up bitmap's size
  EXPECT_EQ(rect.Height(), 20);

  struct Case {
    const char* state;
    void (*set)(CBitmapButton&);
    COLORREF shown;
  };
  const Case cases[] = {
      {"up", [](CBitmapButton&) {}, RGB(255, 0, 0)},
      {"focus, without a focus bitmap", [](CBitmapButton& b) { b.SetFocus(); }, RGB(255, 0, 0)},
      {"pressed", [](CBitmapButton& b) { b.SetState(TRUE); }, RGB(0, 255, 0)},
      {"released", [](CBitmapButton& b) { b.SetState(FALSE); }, RGB(255, 0, 0)},
      {"disabled", [](CBitmapButton& b) { b.EnableWindow(FALSE); }, RGB(0, 0, 255)},
  };
  for (const Case& c : cases) {
    c.set(play);
    EXPECT_EQ(Shown(play), c.shown) << c.state;
  }

  // Only an up bitmap: the button shows it in every state.
  CBitmapButton stop;
  ASSERT_TRUE(stop.AutoLoad(1101, &dlg));
  stop.GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 16);
  stop.SetState(TRUE);
  EXPECT_EQ(Shown(stop), RGB(255, 255, 0));
  // No up bitmap: AutoLoad fails.
  CBitmapButton none;
  EXPECT_FALSE(none.AutoLoad(1102, &dlg));
  EXPECT_FALSE(CBitmapButton().AutoLoad(4321, &dlg));
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace mfctest
