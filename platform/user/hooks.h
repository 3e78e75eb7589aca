// Internal hooks of the window manager, for the layer's own later parts (dialogs, menus, scroll
// bars, drag and drop, the class library) and for the test-support library. The suite's code
// never includes this.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/user/user.h"

namespace kv::user {

// -- modal loops --------------------------------------------------------------------------------
// Every modal loop (dialogs, message boxes, menus, move and size tracking, common dialogs) calls
// RunModalHooks once it is up and after each message it dispatches, with its own window.
using ModalHook = std::function<void(HWND)>;
void RunModalHooks(HWND hwnd);
void SetModalHook(ModalHook hook);  // replaces the hook; an empty function removes it

// Yield, WaitMessage and a GetMessage that has to wait call the yield hook.
void SetYieldHook(std::function<void()> hook);

// -- non-client extensions ------------------------------------------------------------------------
// The menu bar and the standard scroll bars of a window are drawn and driven by later parts; the
// frame code leaves room for them and calls these.
struct NonClientExtension {
  // Height of the menu bar of a top-level window with a menu at this window width; 0 when not set
  // (then one line of SM_CYMENU is kept).
  std::function<int(HWND, HMENU, int width)> menuBarHeight;
  // Draws the menu bar into rect (window coordinates) of a window DC.
  std::function<void(HWND, HMENU, HDC, const RECT&)> paintMenuBar;
  // Draws scroll bar SB_HORZ or SB_VERT, and the size box between them (bar SB_BOTH), into rect
  // (window coordinates). Without it the room is filled with the scroll bar colour.
  std::function<void(HWND, int bar, HDC, const RECT&)> paintScrollBar;
  // A press on HTMENU, HTHSCROLL or HTVSCROLL (msg is WM_NCLBUTTONDOWN or WM_NCLBUTTONDBLCLK).
  std::function<void(HWND, UINT msg, int hit, POINT screenPt)> ncMouseDown;
  // WM_SYSCOMMAND SC_KEYMENU and SC_MOUSEMENU.
  std::function<void(HWND, WPARAM cmd, LPARAM)> menuCommand;
};
void SetNonClientExtension(const NonClientExtension& ext);
const NonClientExtension& GetNonClientExtension();

// -- window lifetime ------------------------------------------------------------------------------
// Called when CreateWindow has made the handle and before the window's first message (the class
// library attaches its window object here and may subclass the window). One hook; empty: none.
using CreationHook = std::function<void(HWND, const CREATESTRUCT&)>;
void SetCreationHook(CreationHook hook);
// Called for every window after its WM_NCDESTROY, while its handle still answers IsWindow (scroll
// bar and menu state kept beside the window goes here). Returns an id for RemoveDestroyObserver.
int AddDestroyObserver(std::function<void(HWND)> observer);
void RemoveDestroyObserver(int id);

// -- menus ----------------------------------------------------------------------------------------
// The menu code loads a class's menu for new top-level windows created without one, and takes a
// window's menu back when the window goes.
struct MenuHooks {
  std::function<HMENU(HINSTANCE, LPCSTR menuName)> loadClassMenu;
  std::function<void(HMENU)> destroyMenu;
};
void SetMenuHooks(const MenuHooks& hooks);
const MenuHooks& GetMenuHooks();

// -- file drops -----------------------------------------------------------------------------------
// Files dropped on the presenter's window arrive with the other input; the hook gets the window
// under the point (0 over no window), the screen point and the paths.
using DropFilesHook = std::function<void(HWND, POINT, const std::vector<std::string>&)>;
void SetDropFilesHook(DropFilesHook hook);

// -- modules --------------------------------------------------------------------------------------
// Removes the classes a module registered (called when the module unloads). Classes still in use
// by windows are taken out of the lookup and freed with their last window.
void UnregisterModuleClasses(HINSTANCE hInstance);

// -- observers (tests) ----------------------------------------------------------------------------
// Called on every SetCursor with the new cursor.
void SetCursorObserver(std::function<void(HCURSOR)> observer);

// -- input ----------------------------------------------------------------------------------------
// Raw input as the presenter or a test delivers it, at screen points; the window manager turns it
// into messages when the queue is read. GetAsyncKeyState and GetCursorPos follow it at once.
enum class InputKind { MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, Char, DropFiles };
struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  POINT pt{};                      // mouse events and drops (screen coordinates)
  int button = 0;                  // 0 left, 1 right, 2 middle
  int vk = 0;                      // key events
  int scan = 0;                    // key events: the scan code for lParam bits 16..23
  bool extended = false;           // key events: lParam bit 24
  unsigned ch = 0;                 // Char: a character that no key produces (posted as WM_CHAR)
  std::vector<std::string> paths;  // DropFiles
};
void DeliverInput(const InputEvent& ev);
// Resets the keyboard and mouse state, the input queue and the double-click memory.
void ResetInputState();

// Destroys every window but the desktop, empties the queue and kills the timers (tests).
void ResetWindowManager();

// The cursor the window manager shows (SetCursor and ShowCursor), for the presenter.
HCURSOR CurrentCursor();
bool CursorShown();
// The stock cursor id (IDC_ARROW's number ...) of a cursor handle, 0 for others.
int StockCursorId(HCURSOR hcur);
// Where a cursor or icon handle comes from: a stock id, or a module and its resource name ("#n" for
// numbers). False for a handle that is no cursor or icon.
struct CursorSource {
  bool icon = false;
  int stockId = 0;
  HINSTANCE instance = nullptr;
  std::string name;
};
bool CursorSourceOf(HANDLE handle, CursorSource* out);

// The caret as it is now (tests): owner, rectangle in client coordinates, visible and drawn.
struct CaretInfo {
  HWND owner = nullptr;
  RECT rect{};
  bool shown = false;  // ShowCaret balance reached and owner visible
  bool on = false;     // drawn in its blink phase
};
CaretInfo GetCaretInfo();

}  // namespace kv::user
