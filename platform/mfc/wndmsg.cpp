// CWnd's message map and its default handlers: the owner-draw, colour and scroll messages go to
// the child control they concern first (OnChildNotify); everything else is Default().
#include "platform/mfc/ctrls.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/state.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"

// Lets a child control deal with the messages its parent receives about it, and hands to Default()
// whatever the child declines. The ten mapped messages arrive at the handlers below, nine of which
// find the child's window and ask ReflectToChild to offer it the message. That helper takes the
// raw message from the thread's lastSentMsg, so it has to run while that is still the message in
// hand. OnNcDestroy is the tenth and ties the end of the main window to the end of the message
// loop. The long list of plain handlers is not in this map; they are bases for derived classes to
// call.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CTLCOLOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_CHARTOITEM()
ON_WM_VKEYTOITEM()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// Offers the message being handled to the permanent object of child hWndChild.
bool ReflectToChild(HWND hWndChild, LRESULT* pResult) {
  // Only a permanent object can be an instance of a derived control class with its own
  // OnChildNotify, so no temporary wrapper is asked for.
  CWnd* child = CWnd::FromHandlePermanent(hWndChild);
  // No object and an object that declines look the same to the callers: both lead to Default().
  if (!child) return false;
  // The handlers' decoded parameters are not passed down; the child gets the original wParam and
  // lParam, from which it can decode them again.
  const MSG& msg = kv::mfc::Thread().lastSentMsg;
  // pResult is null for the draw, measure, delete and scroll messages, so an OnChildNotify
  // override cannot count on having a place for a result.
  return child->OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult) != FALSE;
}

}  // namespace

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // For a menu item hwndItem holds a menu handle, not a window, so ODT_MENU is ruled out before
  // the lookup.
  if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU && ReflectToChild(lpDrawItemStruct->hwndItem, nullptr))
    return;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  // This structure carries no window handle, so the child is found by its control id. A menu item
  // has no such control and goes to Default().
  if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU &&
      ReflectToChild(::GetDlgItem(m_hWnd, nIDCtl), nullptr))
    return;
  Default();
}

int CWnd::OnCompareItem(int, COMPAREITEMSTRUCT* lpCompareItemStruct) {
  // Zero stands for "equal" here, so a child that accepts the message without setting a result
  // reports the two items as equal.
  LRESULT result = 0;
  if (lpCompareItemStruct && ReflectToChild(lpCompareItemStruct->hwndItem, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, DELETEITEMSTRUCT* lpDeleteItemStruct) {
  if (lpDeleteItemStruct && ReflectToChild(lpDeleteItemStruct->hwndItem, nullptr)) return;
  Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  // A child that accepts the message but sets no result yields a null brush, and Default() is not
  // asked for one.
  LRESULT result = 0;
  if (pWnd && ReflectToChild(pWnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // pScrollBar is null when the window's own scroll bar is used rather than a control; that case
  // has no child to ask.
  if (pScrollBar && ReflectToChild(pScrollBar->m_hWnd, nullptr)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // The child can tell vertical from horizontal by the message number, since OnHScroll reflects in
  // the same way.
  if (pScrollBar && ReflectToChild(pScrollBar->m_hWnd, nullptr)) return;
  Default();
}

int CWnd::OnCharToItem(UINT, CListBox* pListBox, UINT) {
  // For a list box 0 means item 0, while -1 asks for its standard key handling, so a child that
  // accepts the message should set the result.
  LRESULT result = 0;
  if (pListBox && ReflectToChild(pListBox->m_hWnd, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

int CWnd::OnVKeyToItem(UINT, CListBox* pListBox, UINT) {
  LRESULT result = 0;
  if (pListBox && ReflectToChild(pListBox->m_hWnd, &result)) return static_cast<int>(result);
  return static_cast<int>(Default());
}

void CWnd::OnNcDestroy() {
  // The program's main window going ends the program's message loop.
  CWinApp* app = kv::mfc::AppOf(m_pModuleState);
  // The application is that of the module the window belongs to, and it may be null. A derived
  // handler that never calls this one leaves m_pMainWnd set and the loop running.
  if (app && app->m_pMainWnd == this) {
    // A DLL's application runs inside the host's message loop, which must not stop when the DLL's
    // main window goes.
    if (!app->m_bDLL) ::PostQuitMessage(0);
    // Cleared before Default(), so that code run by the default processing no longer finds the
    // dying window as the main one.
    app->m_pMainWnd = nullptr;
  }
  Default();
  // The window procedure boundary lets go of the window and calls PostNcDestroy.
}

// -- the handlers that only pass the message on -------------------------------------------------------------

void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
// The parameters are unnamed because Default() takes none: values a derived handler changes before
// calling its base do not reach the default processing.
void CWnd::OnActivateApp(BOOL, HTASK) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnChildActivate() { Default(); }
void CWnd::OnClose() { Default(); }
// A result of -1 stops the creation of the window, so an override should pass on a failure it gets
// from here.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnIconEraseBkgnd(CDC*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
// An override that paints with its own BeginPaint should not call this as well, as the update
// region is already empty by then.
void CWnd::OnPaint() { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnQueryOpen() { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
// CWnd::UpdateDialogControls looks for DLGC_BUTTON in this answer to decide whether a control may
// go grey for want of a handler.
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }
// The negative hit codes wrap in the cast: HTTRANSPARENT, which is -1, comes back as the largest
// UINT.
UINT CWnd::OnNcHitTest(CPoint) { return static_cast<UINT>(Default()); }
// The points of the non-client mouse messages are in screen coordinates, unlike those of
// OnLButtonDown and its like, which are in client coordinates.
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnNcRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnPaletteIsChanging(CWnd*) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnFontChange() { Default(); }
void CWnd::OnTimeChange() { Default(); }
void CWnd::OnWinIniChange(LPCSTR) { Default(); }
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }
