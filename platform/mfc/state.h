// The class library's state (internal): per thread, and per module (kv::ModuleState's
// libraryData slot).
#pragma once

#include <set>
#include <string>

#include "platform/kernel/module.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/str.h"
#include "platform/user/user.h"

class CWnd;
class CWinApp;

namespace kv::mfc {

struct ThreadState {
  MSG lastSentMsg{};                    // the message being handled, for Default()
  CWnd* pWndInit = nullptr;             // the object waiting for the next window created (Create, DoModal)
  HWND hLockoutNotifyWindow = nullptr;  // UpdateData's window: its controls' notifications are dropped meanwhile
};
ThreadState& Thread();

// The class library's data of one module.
struct ModuleData {
  HINSTANCE resourceHandle = nullptr;  // AfxSetResourceHandle; null: the module's own
  bool dialogColors = false;           // SetDialogBkColor was called
  COLORREF dialogBk = 0;
  COLORREF dialogText = 0;
  HBRUSH dialogBrush = nullptr;  // owned
};
// The data of a module, made on first use; freed when the module ends.
ModuleData& DataOf(kv::ModuleState* state);
void FreeModuleData(kv::ModuleState* state);

// The module state the current code acts for (never null while the kernel works).
inline kv::ModuleState* Current() { return kv::CurrentModule(); }
// The main program's state.
inline kv::ModuleState* MainModule() { return kv::ModuleStateOf(nullptr); }
// The application object of a module, or null (also when the slot holds anything else).
CWinApp* AppOf(const kv::ModuleState* state);
void RegisterApp(const CWinApp* app, bool alive);
// The application that owns the user interface: the current module's, else the main program's.
CWinApp* UiApp();

// Gives a message box that a module with dialog colours is showing those colours (a new window
// that no object waits for; wnd.cpp's creation hook).
void ColourMessageBox(HWND hWnd);
// Tells the user about an exception; nothing for CUserException.
void ReportException(CException* e);
// The class library's texts with %1 and %2 replaced.
CString FormatArgs(LPCSTR format, LPCSTR arg1, LPCSTR arg2);

// A stable copy of a class name (AfxRegisterWndClass returns pointers into this).
LPCSTR KeepClassName(const std::string& name);

}  // namespace kv::mfc
