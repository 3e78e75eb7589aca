// The window manager's internal state: classes, windows and the helpers every part of it shares.
// One thread owns all of it; window procedures may re-enter any function, so code never keeps a
// Window* across a call that sends a message: it looks the handle up again afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/user/region.h"
#include "platform/user/user.h"

namespace kv::user {

// Internal SWP_ flags of WM_WINDOWPOSCHANGED: the client area kept its size or its place.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
// Internal: the window was minimised, maximised or restored (WM_SIZE follows in any case).
constexpr UINT kSwpStateChanged = 0x8000;

struct WndClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR menuName = nullptr;  // points into menuNameText, or an integer resource id
  std::string menuNameText;
  std::vector<BYTE> extra;
  bool registered = true;  // cleared when unregistered while windows still use it
  bool system = false;     // built in; never unregistered
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HINSTANCE hInstance = nullptr;
  HWND parent = nullptr;  // the desktop for top-level windows; null only for the desktop
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  WORD id = 0;                 // child windows
  HMENU menu = nullptr;        // top-level windows
  RECT rcWindow{};             // in the parent's client coordinates
  RECT rcClient{};             // in the parent's client coordinates
  std::string text;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  Region update;  // client coordinates
  bool erase = false;
  bool ncPaint = false;
  bool internalPaint = false;
  bool created = false;     // WM_NCCREATE has been answered
  bool destroying = false;  // DestroyWindow has begun
  bool ncActive = false;    // the frame is drawn active (WM_NCACTIVATE)
  bool iconic = false;
  bool zoomed = false;
  RECT restore{};  // the window rectangle to restore from iconic or zoomed
  HDC ownDC = nullptr;
};

struct WmState {
  kv::HandleTable<Window> windows;
  HWND desktop = nullptr;
  std::vector<std::shared_ptr<WndClass>> classes;
  ATOM nextAtom = 0xC000;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  bool appActive = false;
};
WmState& Wm();  // creates the desktop window on first use

// -- lookup -------------------------------------------------------------------------------------
Window* Win(HWND hwnd);  // null for 0, stale and unknown handles
inline HWND HwndOf(uint32_t n) { return WordToHandle<HWND>(n); }
HWND Desktop();
bool IsTopLevel(const Window* w);
HWND TopLevelOf(HWND hwnd);                       // the window itself when it is top-level
bool IsVisibleChain(HWND hwnd);                   // it and every ancestor have WS_VISIBLE
bool IsDescendant(HWND ancestor, HWND hwnd);      // hwnd is ancestor or below it
std::vector<HWND> AllWindowsPreorder(HWND root);  // root first, then children in z-order

// -- classes ------------------------------------------------------------------------------------
std::shared_ptr<WndClass> FindClass(LPCSTR name, HINSTANCE hInstance);
void RegisterSystemClasses();

// -- geometry -----------------------------------------------------------------------------------
POINT ClientOriginOnScreen(HWND hwnd);  // screen position of the client area's (0,0)
POINT WindowOriginOnScreen(HWND hwnd);
RECT WindowRectOnScreen(HWND hwnd);
RECT ClientRectOnScreen(HWND hwnd);
RECT ScreenRect();

// -- messages -----------------------------------------------------------------------------------
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PurgeQueueFor(HWND hwnd);  // posted messages, timers, input addressed to it
void PumpBackend(int waitMs);   // the presenter's events and its frame
DWORD Now();                    // the clock in milliseconds (virtual in tests)
void InvokeYieldHooks();

// -- painting and the compositor ------------------------------------------------------------------
// The visible region of a window on the screen (screen coordinates): its client area or its whole
// window, less what covers it. WS_CLIPCHILDREN and WS_CLIPSIBLINGS decide whether children and
// siblings are cut out; top-level windows always clip each other.
Region VisibleRegion(HWND hwnd, bool client);
// Adds to the update region (client coordinates) and schedules erasing. Children: none, those
// under the area when the window lacks WS_CLIPCHILDREN (the platform's default), or all of them.
enum class Kids { None, Default, All };
void InvalidateClient(HWND hwnd, const Region& clientRgn, bool erase, Kids kids);
void InvalidateFrame(HWND hwnd);
void ValidateClient(HWND hwnd, const Region* clientRgn);  // null: everything
// Makes every window that shows part of a screen area repaint it (after a move, hide or destroy).
void ExposeScreen(const Region& screenRgn);
bool NeedsPaint(const Window* w);
HWND FindWindowToPaint(HWND filter);  // parent before child, top of the z-order first
HRGN MakeHrgn(const Region& rgn);     // a new GDI region with the same pixels
Region RegionFromHrgn(HRGN h);
// hwnd null: the whole screen. `common` never hands out the window's own (CS_OWNDC) DC.
HDC OpenWindowDC(HWND hwnd, bool whole, bool common = false);
int CloseWindowDC(HWND hwnd, HDC hdc);
void RefreshOpenDCs();             // after a window moved, changed size or visibility
void ReleaseWindowDCs(HWND hwnd);  // the window is going away
void EraseNow(HWND hwnd);          // sends WM_NCPAINT and WM_ERASEBKGND that are due
void PaintNow(HWND hwnd, bool children);
bool PaintPendingFrames(HWND filter);  // sends the WM_NCPAINTs that are due; true if any

// -- focus, activation, capture -------------------------------------------------------------------
void ActivateWindow(HWND hwnd, int how);           // how: WA_ACTIVE or WA_CLICKACTIVE
void WindowGoingAway(HWND hwnd, bool destroying);  // moves focus, activation and capture off it
HWND NextWindowToActivate(HWND leaving);
void SetFocusInternal(HWND hwnd);

// The screen changed size or depth: the desktop follows and everything is painted again.
void ScreenChanged();

// -- non-client area ------------------------------------------------------------------------------
// The client rectangle of a window rectangle under the classic frame rules.
RECT CalcClientFromWindow(HWND hwnd, DWORD style, DWORD exStyle, const RECT& window);
void NcCalcSize(DWORD style, DWORD exStyle, bool menu, int menuHeight, RECT* r);
LRESULT NcHitTest(HWND hwnd, POINT screenPt);
void NcPaint(HWND hwnd, bool active);
LRESULT NcLButtonDown(HWND hwnd, WPARAM hit, POINT screenPt);
void RunMoveSize(HWND hwnd, WPARAM cmd, POINT start);  // SC_MOVE and SC_SIZE loops

// -- input ------------------------------------------------------------------------------------------
// Alt went down and nothing else was pressed before its release: releasing it asks for the menu.
bool AltPressedAlone();

// -- caret ------------------------------------------------------------------------------------------
void CaretBlinkTick();              // toggles the caret when its blink time has passed
void CaretHideForPaint(HWND hwnd);  // around BeginPaint/EndPaint and scrolling
void CaretShowAfterPaint(HWND hwnd);
void CaretWindowGone(HWND hwnd);

// -- hooks ------------------------------------------------------------------------------------------
void DeliverDrop(POINT pt, const std::vector<std::string>& paths);
void NotifyCursor(HCURSOR cur);
void SendParentNotify(HWND hwnd, UINT event);
void RunCreationHook(HWND hwnd, const CREATESTRUCT& cs);
void NotifyDestroyed(HWND hwnd);

// -- cursors ----------------------------------------------------------------------------------------
HCURSOR StockCursor(LPCSTR id);

// -- window positions -------------------------------------------------------------------------------
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
void GetMinMaxInfo(HWND hwnd, MINMAXINFO* mmi);

}  // namespace kv::user
