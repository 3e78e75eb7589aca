// What the built-in controls share: per-window state tables, notifications to the parent, the
// WM_CTLCOLOR exchange, fonts and DC scopes. Internal to the window manager.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"

namespace kv::user::controls {

// The state of each window of one control class, made at WM_NCCREATE and dropped at
// WM_NCDESTROY. Lookups after that (a stale handle) find nothing.
template <class T>
class StateTable {
 public:
  T* Get(HWND hwnd) {
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* Create(HWND hwnd) {
    auto& slot = map_[hwnd];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void Erase(HWND hwnd) { map_.erase(hwnd); }

 private:
  std::map<HWND, std::unique_ptr<T>> map_;
};

// The class names the dialog templates' predefined class numbers stand for (0x80 .. 0x85).
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kEditClass = "EDIT";
inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kListBoxClass = "LISTBOX";
inline constexpr const char* kScrollBarClass = "SCROLLBAR";
inline constexpr const char* kComboBoxClass = "COMBOBOX";
inline constexpr const char* kComboListClass = "ComboLBox";  // the drop-down list of a combo box

// Registers a built-in class (found after a module's own and the global classes).
void RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, ATOM atom = 0);

// Window procedures of the built-in classes.
LRESULT CALLBACK ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollBarWndProc(HWND, UINT, WPARAM, LPARAM);

// WM_COMMAND(id, MAKELONG(ctl, code)) to the control's parent.
LRESULT NotifyParent(HWND ctl, int code);
// The brush and DC colours the parent gives for a control (WM_CTLCOLOR); the default ones when
// the parent answers nothing.
HBRUSH ControlColor(HWND ctl, HDC dc, int type);
// The font a control draws with: its WM_SETFONT font, or the system font.
HFONT ControlFont(HFONT font);
// Line height (tmHeight) and average character width of a font.
int FontHeight(HFONT font);
int FontAverageWidth(HFONT font);
// A window's text as the window manager keeps it (after DefWindowProc's WM_SETTEXT).
std::string WindowText(HWND hwnd);
bool HasFocus(HWND hwnd);
POINT PointOf(LPARAM lParam);  // signed client coordinates of a mouse message
RECT ClientRect(HWND hwnd);
bool PtInside(const RECT& r, POINT pt);
// The screen point where the mouse is now, in hwnd's client coordinates.
POINT CursorInClient(HWND hwnd);

// A DC from GetDC for the length of a scope, with the control's font selected.
class ClientDC {
 public:
  ClientDC(HWND hwnd, HFONT font);
  ~ClientDC();
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ oldFont_;
};

// BeginPaint and EndPaint around a scope, with the control's font selected; a DC given in
// wParam (WM_PAINT sent with a DC) is used as it is.
class PaintScope {
 public:
  PaintScope(HWND hwnd, HFONT font, WPARAM givenDC = 0);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
  bool own_;
  HGDIOBJ oldFont_;
};

// Sends WM_DRAWITEM for an owner-drawn item to `to`.
void SendDrawItem(HWND to, DRAWITEMSTRUCT& dis);

// Waits a little for input in a modal loop that found nothing to do (the yield hook, the
// presenter's events; no wait under the virtual clock).
void IdleWait();

// A modal loop for mouse tracking (scroll bars, list drags): the window holds the capture and
// `step` gets every mouse message and the timer messages of `timerId` (WM_TIMER), with the point
// in the window's client coordinates, until it returns false or the left button is released.
// Other messages are dispatched; the modal hook runs every turn. A button that is no longer down
// with no input left to read ends the loop as a release would (step then gets WM_LBUTTONUP).
void TrackMouse(HWND hwnd, UINT timerId, const std::function<bool(UINT msg, POINT pt)>& step);

// Standard scroll bars of a window (the non-client ones): painting and the press that starts
// tracking, installed in the window manager's non-client extension.
void InstallWindowScrollBars();
// A press on a window's own scroll bar at a screen point (the list of a combo box, which holds the
// capture, passes presses on its scroll bar here).
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screenPt);

// The list box of a combo box talks to its combo box through these.
struct ComboLink {
  HWND combo = nullptr;  // owner-draw messages and notifications are made on its behalf
  void (*selected)(HWND combo, bool byMouseRelease) = nullptr;  // the user chose an item
  void (*cancelled)(HWND combo) = nullptr;                      // a press outside closes the list
  void (*doubleClicked)(HWND combo) = nullptr;                  // the always-shown list of CBS_SIMPLE
};
void SetListComboLink(HWND list, const ComboLink& link);
// Puts the list into its drop-down tracking mode (the press that dropped it is still held).
void BeginListTracking(HWND list, bool buttonHeld);

}  // namespace kv::user::controls
