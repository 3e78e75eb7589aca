// Message maps: DECLARE_MESSAGE_MAP in a class, BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP in its
// source file, and the entry macros. Handlers get the Win16 arguments, unpacked from the
// messages' 16-bit packings (WM_COMMAND: id in wParam, MAKELONG(control, code) in lParam;
// WM_HSCROLL: code in wParam, MAKELONG(position, scroll bar) in lParam; ...).
//
//   class CMyWnd : public CWnd {
//    protected:
//     afx_msg void OnPaint();
//     afx_msg void OnFileOpen();
//     afx_msg void OnUpdateFileOpen(CCmdUI* pCmdUI);
//     DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//     ON_WM_PAINT()
//     ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//     ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/mfc/cmdtarget.h"
#include "platform/user/user.h"

// The maps and handler types below use these classes only as pointers or in parameter lists, so
// forward declarations are enough. A source file that defines a handler needs the full definition
// of what it uses.
class CDC;
class CListBox;
class CScrollBar;
// Points are passed by value. An incomplete class may stand in a function type, but defining or
// calling such a handler needs the complete CPoint.
class CPoint;

#define afx_msg

// How a handler is called. Command entries (WM_COMMAND) hold CCmdTarget members; all other
// entries hold CWnd members.
enum AfxSig : UINT_PTR {
  // Marks the last entry of a map. The enum's underlying type is UINT_PTR, the width of the
  // address that ON_REGISTERED_MESSAGE stores in the same slot.
  AfxSig_end = 0,
  // commands
  AfxSig_cmd_v,   // void ()                   ON_COMMAND, ON_CONTROL and its forms
  // The range form passes no id either, so a handler serving several ids must tell them apart
  // through the CCmdUI.
  AfxSig_cmd_ui,  // void (CCmdUI*)            ON_UPDATE_COMMAND_UI(_RANGE)
  AfxSig_cmd_w,   // void (UINT nID)           ON_COMMAND_RANGE
  AfxSig_cmd_bw,  // BOOL (UINT nID)           ON_COMMAND_EX: FALSE lets routing go on
  // window messages
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)  ON_MESSAGE, ON_REGISTERED_MESSAGE
  AfxSig_vv,        // void ()
  AfxSig_bv,        // BOOL ()
  AfxSig_wv,        // UINT ()
  AfxSig_hv,        // HCURSOR ()
  AfxSig_vw,        // void (UINT)
  AfxSig_vb,        // void (BOOL)
  AfxSig_bb,        // BOOL (BOOL)
  AfxSig_vW,        // void (CWnd*)
  AfxSig_vD,        // void (CDC*)
  AfxSig_bD,        // BOOL (CDC*)
  AfxSig_vM,        // void (CMenu*)
  // OnCreate and OnNcCreate report failure differently: here -1 stops the creation and 0 lets it
  // go on, while for the BOOL of WM_NCCREATE it is FALSE that stops it.
  AfxSig_is,        // int (LPCREATESTRUCT)
  AfxSig_bs,        // BOOL (LPCREATESTRUCT)
  AfxSig_vsz,       // void (LPCSTR)
  AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)     WM_ACTIVATE
  AfxSig_vbt,       // void (BOOL, HTASK)           WM_ACTIVATEAPP
  AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)   WM_CTLCOLOR
  AfxSig_vwW,       // void (UINT, CWnd*)           WM_ENTERIDLE
  AfxSig_vmmi,      // void (MINMAXINFO*)
  AfxSig_lwwM,      // LRESULT (UINT, UINT, CMenu*) WM_MENUCHAR
  AfxSig_vwwh,      // void (UINT, UINT, HMENU)     WM_MENUSELECT
  AfxSig_vii,       // void (int, int)              WM_MOVE
  AfxSig_vwl,       // void (UINT, LPARAM)          WM_PARENTNOTIFY, WM_SYSCOMMAND
  AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)     WM_SETCURSOR
  AfxSig_vbw,       // void (BOOL, UINT)            WM_SHOWWINDOW
  // The two ints are width and height, packed in one lParam: 0x01E00280 has low word 0x0280 = 640
  // and high word 0x01E0 = 480, so the handler gets (type, 640, 480).
  AfxSig_vwii,      // void (UINT, int, int)        WM_SIZE
  AfxSig_vpos,      // void (WINDOWPOS*)
  AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT)
  AfxSig_vMEASURE,  // void (int, LPMEASUREITEMSTRUCT)
  AfxSig_iCOMPARE,  // int (int, LPCOMPAREITEMSTRUCT)
  AfxSig_vDELETE,   // void (int, LPDELETEITEMSTRUCT)
  AfxSig_iwLw,      // int (UINT, CListBox*, UINT)  WM_CHARTOITEM, WM_VKEYTOITEM
  AfxSig_vwwS,      // void (UINT, UINT, CScrollBar*) WM_HSCROLL, WM_VSCROLL
  AfxSig_vwww,      // void (UINT, UINT, UINT)      keys: character, repeat count, flags
  // Client-area messages bring key flags and a point in client coordinates. The WM_NC forms bring
  // a hit code and a point in screen coordinates, so code shared by both must convert the point
  // first.
  AfxSig_vwp,       // void (UINT, CPoint)          mouse: key flags or hit code, point
  AfxSig_iWww,      // int (CWnd*, UINT, UINT)      WM_MOUSEACTIVATE
  AfxSig_vMwb,      // void (CMenu*, UINT, BOOL)    WM_INITMENUPOPUP
  AfxSig_vCALC,     // void (BOOL, NCCALCSIZE_PARAMS*)
  AfxSig_wp,        // UINT (CPoint)                WM_NCHITTEST
  AfxSig_vbWW,      // void (BOOL, CWnd*, CWnd*)    WM_MDIACTIVATE
};

// The handler types, by signature.
typedef void (CCmdTarget::*AFX_PMSG_cmd_ui)(CCmdUI*);
// Command handlers are members of CCmdTarget, so a class that is no window can have them in its
// map. The window types below need a class derived from CWnd; for others the cast in the entry
// macro does not compile.
typedef void (CCmdTarget::*AFX_PMSG_cmd_w)(UINT);
typedef BOOL (CCmdTarget::*AFX_PMSG_cmd_bw)(UINT);
// AFX_WND_ENTRY pastes one suffix onto both AfxSig_ and AFX_PMSG_: lwl gives AfxSig_lwl and
// AFX_PMSG_lwl. A new window signature therefore needs an enumerator and a typedef with the same
// suffix, and the two must agree, as the handler is called by the enumerator but type-checked by
// the typedef.
typedef LRESULT (CWnd::*AFX_PMSG_lwl)(WPARAM, LPARAM);
typedef void (CWnd::*AFX_PMSG_vv)();
typedef BOOL (CWnd::*AFX_PMSG_bv)();
typedef UINT (CWnd::*AFX_PMSG_wv)();
typedef HCURSOR (CWnd::*AFX_PMSG_hv)();
typedef void (CWnd::*AFX_PMSG_vw)(UINT);
typedef void (CWnd::*AFX_PMSG_vb)(BOOL);
typedef BOOL (CWnd::*AFX_PMSG_bb)(BOOL);
typedef void (CWnd::*AFX_PMSG_vW)(CWnd*);
typedef void (CWnd::*AFX_PMSG_vD)(CDC*);
typedef BOOL (CWnd::*AFX_PMSG_bD)(CDC*);
typedef void (CWnd::*AFX_PMSG_vM)(CMenu*);
typedef int (CWnd::*AFX_PMSG_is)(LPCREATESTRUCT);
typedef BOOL (CWnd::*AFX_PMSG_bs)(LPCREATESTRUCT);
typedef void (CWnd::*AFX_PMSG_vsz)(LPCSTR);
typedef void (CWnd::*AFX_PMSG_vwWb)(UINT, CWnd*, BOOL);
typedef void (CWnd::*AFX_PMSG_vbt)(BOOL, HTASK);
typedef HBRUSH (CWnd::*AFX_PMSG_hDWw)(CDC*, CWnd*, UINT);
typedef void (CWnd::*AFX_PMSG_vwW)(UINT, CWnd*);
typedef void (CWnd::*AFX_PMSG_vmmi)(MINMAXINFO*);
typedef LRESULT (CWnd::*AFX_PMSG_lwwM)(UINT, UINT, CMenu*);
typedef void (CWnd::*AFX_PMSG_vwwh)(UINT, UINT, HMENU);
typedef void (CWnd::*AFX_PMSG_vii)(int, int);
typedef void (CWnd::*AFX_PMSG_vwl)(UINT, LPARAM);
typedef BOOL (CWnd::*AFX_PMSG_bWww)(CWnd*, UINT, UINT);
typedef void (CWnd::*AFX_PMSG_vbw)(BOOL, UINT);
typedef void (CWnd::*AFX_PMSG_vwii)(UINT, int, int);
typedef void (CWnd::*AFX_PMSG_vpos)(WINDOWPOS*);
typedef void (CWnd::*AFX_PMSG_vOWNER)(int, LPDRAWITEMSTRUCT);
typedef void (CWnd::*AFX_PMSG_vMEASURE)(int, LPMEASUREITEMSTRUCT);
typedef int (CWnd::*AFX_PMSG_iCOMPARE)(int, COMPAREITEMSTRUCT*);
typedef void (CWnd::*AFX_PMSG_vDELETE)(int, DELETEITEMSTRUCT*);
typedef int (CWnd::*AFX_PMSG_iwLw)(UINT, CListBox*, UINT);
typedef void (CWnd::*AFX_PMSG_vwwS)(UINT, UINT, CScrollBar*);
typedef void (CWnd::*AFX_PMSG_vwww)(UINT, UINT, UINT);
typedef void (CWnd::*AFX_PMSG_vwp)(UINT, CPoint);
typedef int (CWnd::*AFX_PMSG_iWww)(CWnd*, UINT, UINT);
typedef void (CWnd::*AFX_PMSG_vMwb)(CMenu*, UINT, BOOL);
typedef void (CWnd::*AFX_PMSG_vCALC)(BOOL, NCCALCSIZE_PARAMS*);
typedef UINT (CWnd::*AFX_PMSG_wp)(CPoint);
typedef void (CWnd::*AFX_PMSG_vbWW)(BOOL, CWnd*, CWnd*);

// -- declaring and defining maps ------------------------------------------------------------------

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and an array initialiser that END_MESSAGE_MAP closes, so only entry
// macros, which bring their own commas, may stand between them. The entries name handlers through
// ThisClass inside a member function, so protected handlers are accessible. GetMessageMap is
// virtual and finds the map of the object's real class; the static GetThisMessageMap finds that of
// a named class. Naming a base further up than the direct one leaves the maps between them out of
// the chain.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// The map stores no entry count, so a search relies on this closing entry to stop. The base is
// linked by the address of its function, not of its map, so no map depends on another having been
// initialised first.
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, AfxSig_end, nullptr }                                                           \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// A window message entry: handler `fn` of ThisClass with the signature's type.
#define AFX_WND_ENTRY(msg, sig, fn) \
  {(msg), 0, 0, 0, AfxSig_##sig, ::kv::mfc::ToPmsg(static_cast<AFX_PMSG_##sig>(&ThisClass::fn))},

// -- commands -------------------------------------------------------------------------------------

#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_cmd_v, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
// Both ends belong to the range, just as the single forms give one id as first and last: (100,
// 103) covers 100, 101, 102 and 103. The casts keep the low 16 bits, so an id of 0x10064 would be
// entered as 0x0064.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND,     CN_COMMAND,   (WORD)(id),    \
   (WORD)(idLast), AfxSig_cmd_w, ::kv::mfc::ToPmsg(static_cast<AFX_PMSG_cmd_w>(&ThisClass::memberFxn))},
// The handler receives the id, so several of these entries can share one function although each
// covers a single id.
#define ON_COMMAND_EX(id, memberFxn)      \
  {WM_COMMAND, CN_COMMAND,    (WORD)(id), \
   (WORD)(id), AfxSig_cmd_bw, ::kv::mfc::ToPmsg(static_cast<AFX_PMSG_cmd_bw>(&ThisClass::memberFxn))},
// Differs from ON_COMMAND in the notification code, so the update entry and the command entry of
// one id stand side by side without matching each other.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)      \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), \
   (WORD)(id), AfxSig_cmd_ui,        ::kv::mfc::ToPmsg(static_cast<AFX_PMSG_cmd_ui>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND,     CN_UPDATE_COMMAND_UI, (WORD)(id),      \
   (WORD)(idLast), AfxSig_cmd_ui,        ::kv::mfc::ToPmsg(static_cast<AFX_PMSG_cmd_ui>(&ThisClass::memberFxn))},

// A control notification (WM_COMMAND with the control's id and code); BN_CLICKED is code 0, the
// same as a command, so a button click and a menu command of one id meet the same handler.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_cmd_v, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},

// Given CN_COMMAND's value, this makes the same entry as ON_COMMAND for the id; a map with both
// has two entries with equal keys.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Like all ON_CONTROL forms, this calls a handler without arguments, so a function bound to
// several controls cannot learn from its parameters which one sent the notification.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Sent before the edit control shows the altered text, whereas EN_CHANGE follows once it has been
// drawn.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
// Codes are unique only within one kind of control: CBN_SELCHANGE and LBN_SELCHANGE are both 1. An
// entry is told apart by id and code alone, so a macro for the wrong kind of control compiles and
// may answer a different notification.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_ERRSPACE(id, memberFxn) ON_CONTROL(CBN_ERRSPACE, id, memberFxn)

// -- user-defined and registered messages ----------------------------------------------------------

#define ON_MESSAGE(message, memberFxn) AFX_WND_ENTRY(message, lwl, memberFxn)
// A registered message gets its number at run time, so the entry holds the address of the variable
// in the signature slot, and 0xC000, the start of the registered range, as its message. The slot
// must not be read as an AfxSig here; the handler type is that of ON_MESSAGE. The argument has to
// be a UINT variable that lives as long as the map, not a constant, and the static_cast rejects
// variables of other types.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                    \
  {0xC000,                                                                    \
   0,                                                                         \
   0,                                                                         \
   0,                                                                         \
   reinterpret_cast<UINT_PTR>(static_cast<const UINT*>(&(nMessageVariable))), \
   ::kv::mfc::ToPmsg(static_cast<AFX_PMSG_lwl>(&ThisClass::memberFxn))},

// -- window messages ------------------------------------------------------------------------------

#define ON_WM_ACTIVATE() AFX_WND_ENTRY(WM_ACTIVATE, vwWb, OnActivate)
// These macros take no argument, so the handler must have exactly this name and signature. If the
// class does not declare it but inherits one, the entry compiles and calls the inherited function.
#define ON_WM_ACTIVATEAPP() AFX_WND_ENTRY(WM_ACTIVATEAPP, vbt, OnActivateApp)
#define ON_WM_CANCELMODE() AFX_WND_ENTRY(WM_CANCELMODE, vv, OnCancelMode)
#define ON_WM_CHILDACTIVATE() AFX_WND_ENTRY(WM_CHILDACTIVATE, vv, OnChildActivate)
#define ON_WM_CLOSE() AFX_WND_ENTRY(WM_CLOSE, vv, OnClose)
#define ON_WM_CREATE() AFX_WND_ENTRY(WM_CREATE, is, OnCreate)
// The returned brush is used after the handler returns, so it must not be a local object that is
// deleted on the way out.
#define ON_WM_CTLCOLOR() AFX_WND_ENTRY(WM_CTLCOLOR, hDWw, OnCtlColor)
#define ON_WM_DESTROY() AFX_WND_ENTRY(WM_DESTROY, vv, OnDestroy)
#define ON_WM_ENABLE() AFX_WND_ENTRY(WM_ENABLE, vb, OnEnable)
#define ON_WM_ENDSESSION() AFX_WND_ENTRY(WM_ENDSESSION, vb, OnEndSession)
#define ON_WM_ENTERIDLE() AFX_WND_ENTRY(WM_ENTERIDLE, vwW, OnEnterIdle)
#define ON_WM_ERASEBKGND() AFX_WND_ENTRY(WM_ERASEBKGND, bD, OnEraseBkgnd)
// An overlapped window can get this before WM_NCCREATE and WM_CREATE, so the handler must not
// count on anything that OnCreate sets up.
#define ON_WM_GETMINMAXINFO() AFX_WND_ENTRY(WM_GETMINMAXINFO, vmmi, OnGetMinMaxInfo)
#define ON_WM_ICONERASEBKGND() AFX_WND_ENTRY(WM_ICONERASEBKGND, vD, OnIconEraseBkgnd)
// The window passed is the one gaining the focus; for WM_SETFOCUS it is the one losing it.
#define ON_WM_KILLFOCUS() AFX_WND_ENTRY(WM_KILLFOCUS, vW, OnKillFocus)
#define ON_WM_MENUCHAR() AFX_WND_ENTRY(WM_MENUCHAR, lwwM, OnMenuChar)
#define ON_WM_MENUSELECT() AFX_WND_ENTRY(WM_MENUSELECT, vwwh, OnMenuSelect)
#define ON_WM_MOVE() AFX_WND_ENTRY(WM_MOVE, vii, OnMove)
// The handler has to validate the update region, normally through BeginPaint, or WM_PAINT keeps
// coming.
#define ON_WM_PAINT() AFX_WND_ENTRY(WM_PAINT, vv, OnPaint)
// lParam stays packed because its meaning depends on the event in the first argument: a child's
// handle or a cursor position.
#define ON_WM_PARENTNOTIFY() AFX_WND_ENTRY(WM_PARENTNOTIFY, vwl, OnParentNotify)
#define ON_WM_QUERYDRAGICON() AFX_WND_ENTRY(WM_QUERYDRAGICON, hv, OnQueryDragIcon)
#define ON_WM_QUERYENDSESSION() AFX_WND_ENTRY(WM_QUERYENDSESSION, bv, OnQueryEndSession)
#define ON_WM_QUERYNEWPALETTE() AFX_WND_ENTRY(WM_QUERYNEWPALETTE, bv, OnQueryNewPalette)
#define ON_WM_QUERYOPEN() AFX_WND_ENTRY(WM_QUERYOPEN, bv, OnQueryOpen)
#define ON_WM_SETCURSOR() AFX_WND_ENTRY(WM_SETCURSOR, bWww, OnSetCursor)
#define ON_WM_SETFOCUS() AFX_WND_ENTRY(WM_SETFOCUS, vW, OnSetFocus)
#define ON_WM_SHOWWINDOW() AFX_WND_ENTRY(WM_SHOWWINDOW, vbw, OnShowWindow)
#define ON_WM_SIZE() AFX_WND_ENTRY(WM_SIZE, vwii, OnSize)
#define ON_WM_WINDOWPOSCHANGING() AFX_WND_ENTRY(WM_WINDOWPOSCHANGING, vpos, OnWindowPosChanging)
// The default handling of this message is what sends WM_SIZE and WM_MOVE, so a handler that does
// not pass it on also silences OnSize and OnMove.
#define ON_WM_WINDOWPOSCHANGED() AFX_WND_ENTRY(WM_WINDOWPOSCHANGED, vpos, OnWindowPosChanged)
#define ON_WM_DRAWITEM() AFX_WND_ENTRY(WM_DRAWITEM, vOWNER, OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WND_ENTRY(WM_MEASUREITEM, vMEASURE, OnMeasureItem)
#define ON_WM_COMPAREITEM() AFX_WND_ENTRY(WM_COMPAREITEM, iCOMPARE, OnCompareItem)
#define ON_WM_DELETEITEM() AFX_WND_ENTRY(WM_DELETEITEM, vDELETE, OnDeleteItem)
#define ON_WM_CHARTOITEM() AFX_WND_ENTRY(WM_CHARTOITEM, iwLw, OnCharToItem)
#define ON_WM_VKEYTOITEM() AFX_WND_ENTRY(WM_VKEYTOITEM, iwLw, OnVKeyToItem)
#define ON_WM_GETDLGCODE() AFX_WND_ENTRY(WM_GETDLGCODE, wv, OnGetDlgCode)
// The position shares lParam with the scroll bar and so has 16 bits: 70000 would arrive as 70000 -
// 65536 = 4464.
#define ON_WM_HSCROLL() AFX_WND_ENTRY(WM_HSCROLL, vwwS, OnHScroll)
#define ON_WM_VSCROLL() AFX_WND_ENTRY(WM_VSCROLL, vwwS, OnVScroll)
#define ON_WM_CHAR() AFX_WND_ENTRY(WM_CHAR, vwww, OnChar)
#define ON_WM_DEADCHAR() AFX_WND_ENTRY(WM_DEADCHAR, vwww, OnDeadChar)
#define ON_WM_KEYDOWN() AFX_WND_ENTRY(WM_KEYDOWN, vwww, OnKeyDown)
#define ON_WM_KEYUP() AFX_WND_ENTRY(WM_KEYUP, vwww, OnKeyUp)
#define ON_WM_SYSCHAR() AFX_WND_ENTRY(WM_SYSCHAR, vwww, OnSysChar)
#define ON_WM_SYSDEADCHAR() AFX_WND_ENTRY(WM_SYSDEADCHAR, vwww, OnSysDeadChar)
// Alt combinations arrive here. Alt+F4 and the menu keys come from the default handling, so keys
// the handler does not use must be passed on.
#define ON_WM_SYSKEYDOWN() AFX_WND_ENTRY(WM_SYSKEYDOWN, vwww, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WND_ENTRY(WM_SYSKEYUP, vwww, OnSysKeyUp)
// Takes the place of the second button-down: a double click arrives as down, up, double click, up,
// and only in windows whose class has CS_DBLCLKS.
#define ON_WM_LBUTTONDBLCLK() AFX_WND_ENTRY(WM_LBUTTONDBLCLK, vwp, OnLButtonDblClk)
#define ON_WM_LBUTTONDOWN() AFX_WND_ENTRY(WM_LBUTTONDOWN, vwp, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WND_ENTRY(WM_LBUTTONUP, vwp, OnLButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WND_ENTRY(WM_MBUTTONDBLCLK, vwp, OnMButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WND_ENTRY(WM_MBUTTONDOWN, vwp, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WND_ENTRY(WM_MBUTTONUP, vwp, OnMButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WND_ENTRY(WM_RBUTTONDBLCLK, vwp, OnRButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WND_ENTRY(WM_RBUTTONDOWN, vwp, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WND_ENTRY(WM_RBUTTONUP, vwp, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_WND_ENTRY(WM_MOUSEMOVE, vwp, OnMouseMove)
#define ON_WM_MOUSEACTIVATE() AFX_WND_ENTRY(WM_MOUSEACTIVATE, iWww, OnMouseActivate)
#define ON_WM_TIMER() AFX_WND_ENTRY(WM_TIMER, vw, OnTimer)
#define ON_WM_INITMENU() AFX_WND_ENTRY(WM_INITMENU, vM, OnInitMenu)
#define ON_WM_INITMENUPOPUP() AFX_WND_ENTRY(WM_INITMENUPOPUP, vMwb, OnInitMenuPopup)
// The system uses the low four bits of the command itself, so mask them before comparing: 0xF012 &
// 0xFFF0 = 0xF010, which is SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_WND_ENTRY(WM_SYSCOMMAND, vwl, OnSysCommand)
#define ON_WM_NCACTIVATE() AFX_WND_ENTRY(WM_NCACTIVATE, bb, OnNcActivate)
// The handler returns nothing and answers by changing the rectangles. When its BOOL is FALSE, only
// the first rectangle of the structure is valid.
#define ON_WM_NCCALCSIZE() AFX_WND_ENTRY(WM_NCCALCSIZE, vCALC, OnNcCalcSize)
#define ON_WM_NCCREATE() AFX_WND_ENTRY(WM_NCCREATE, bs, OnNcCreate)
// The last message a window gets, after its children are gone; WM_DESTROY comes while they still
// exist.
#define ON_WM_NCDESTROY() AFX_WND_ENTRY(WM_NCDESTROY, vv, OnNcDestroy)
#define ON_WM_NCHITTEST() AFX_WND_ENTRY(WM_NCHITTEST, wp, OnNcHitTest)
#define ON_WM_NCLBUTTONDBLCLK() AFX_WND_ENTRY(WM_NCLBUTTONDBLCLK, vwp, OnNcLButtonDblClk)
#define ON_WM_NCLBUTTONDOWN() AFX_WND_ENTRY(WM_NCLBUTTONDOWN, vwp, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_WND_ENTRY(WM_NCLBUTTONUP, vwp, OnNcLButtonUp)
#define ON_WM_NCMBUTTONDBLCLK() AFX_WND_ENTRY(WM_NCMBUTTONDBLCLK, vwp, OnNcMButtonDblClk)
#define ON_WM_NCMBUTTONDOWN() AFX_WND_ENTRY(WM_NCMBUTTONDOWN, vwp, OnNcMButtonDown)
#define ON_WM_NCMBUTTONUP() AFX_WND_ENTRY(WM_NCMBUTTONUP, vwp, OnNcMButtonUp)
#define ON_WM_NCMOUSEMOVE() AFX_WND_ENTRY(WM_NCMOUSEMOVE, vwp, OnNcMouseMove)
#define ON_WM_NCPAINT() AFX_WND_ENTRY(WM_NCPAINT, vv, OnNcPaint)
#define ON_WM_NCRBUTTONDBLCLK() AFX_WND_ENTRY(WM_NCRBUTTONDBLCLK, vwp, OnNcRButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_WND_ENTRY(WM_NCRBUTTONDOWN, vwp, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_WND_ENTRY(WM_NCRBUTTONUP, vwp, OnNcRButtonUp)
// The window that changed the palette gets this too. A handler that realises its palette must
// first compare the argument with its own window, or it sets off the message again without end.
#define ON_WM_PALETTECHANGED() AFX_WND_ENTRY(WM_PALETTECHANGED, vW, OnPaletteChanged)
#define ON_WM_PALETTEISCHANGING() AFX_WND_ENTRY(WM_PALETTEISCHANGING, vW, OnPaletteIsChanging)
#define ON_WM_SYSCOLORCHANGE() AFX_WND_ENTRY(WM_SYSCOLORCHANGE, vv, OnSysColorChange)
#define ON_WM_FONTCHANGE() AFX_WND_ENTRY(WM_FONTCHANGE, vv, OnFontChange)
#define ON_WM_TIMECHANGE() AFX_WND_ENTRY(WM_TIMECHANGE, vv, OnTimeChange)
#define ON_WM_WININICHANGE() AFX_WND_ENTRY(WM_WININICHANGE, vsz, OnWinIniChange)
#define ON_WM_MDIACTIVATE() AFX_WND_ENTRY(WM_MDIACTIVATE, vbWW, OnMDIActivate)
