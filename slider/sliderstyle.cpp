// SLIDERSTYLE and the helpers of the style dialog: the dialog runs with a small block that holds
// the editor's CTLSTYLE and callbacks, attached to the editor's window as "CtlDlgStyleData".
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"
#include "slider/slider_editor.h"
#include "slider/slider_internal.h"

namespace {

constexpr char kStyleDataProp[] = "CtlDlgStyleData";

// Lives only while the dialog runs. The CTLSTYLE handle stays the caller's: it is locked and
// unlocked here but not freed.
struct StyleData {
  HGLOBAL hCtlStyle;
  LPFNSTRTOID lpfnStrToId;
  LPFNIDTOSTR lpfnIdToStr;
};

// The block attached to the style dialog's parent, copied out; false when missing.
bool DataOf(HWND hDlg, StyleData* out) {
  // The property sits on the dialog's parent, not on the dialog itself, so hDlg has to be the
  // dialog's own window.
  HLOCAL h = (HLOCAL)GetProp(GetParent(hDlg), kStyleDataProp);
  auto* data = h ? static_cast<StyleData*>(LocalLock(h)) : nullptr;
  if (!data) return false;
  *out = *data;
  // The caller works on its copy, so the block is not held locked while a callback runs.
  LocalUnlock(h);
  return true;
}

}  // namespace

// Returns FALSE for Cancel, for a failed allocation or property, and for a dialog that could not
// be created.
BOOL SLIDERSTYLEDIALOG(HINSTANCE hinst, LPCSTR lpszTemplate, HWND hwndParent, DLGPROC lpfnDlg, LPARAM lParam,
                       HGLOBAL hCtlStyle, LPFNSTRTOID lpfnStrToId, LPFNIDTOSTR lpfnIdToStr) {
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(StyleData));
  if (!h) return FALSE;
  auto* data = static_cast<StyleData*>(LocalLock(h));
  if (!data) {
    LocalFree(h);
    return FALSE;
  }
  *data = StyleData{hCtlStyle, lpfnStrToId, lpfnIdToStr};
  LocalUnlock(h);
  // The property must be in place before the dialog starts, since WM_INITDIALOG already reads
  // through it.
  if (!SetProp(hwndParent, kStyleDataProp, (HANDLE)h)) {
    LocalFree(h);
    return FALSE;
  }
  int result = DialogBoxParam(hinst, lpszTemplate, hwndParent, lpfnDlg, lParam);
  // DialogBoxParam returns only after the dialog has ended, so nothing in it needs the block any
  // more. The property goes before the memory it refers to.
  RemoveProp(hwndParent, kStyleDataProp);
  LocalFree(h);
  return result == IDOK;
}

// Each non-null result needs one SLIDERSTYLEUNLOCK, called while the property is still attached.
LPCTLSTYLE SLIDERSTYLELOCK(HWND hDlg) {
  StyleData data;
  if (!DataOf(hDlg, &data)) return nullptr;
  return static_cast<LPCTLSTYLE>(GlobalLock(data.hCtlStyle));
}

BOOL SLIDERSTYLEUNLOCK(HWND hDlg) {
  StyleData data;
  if (!DataOf(hDlg, &data)) return FALSE;
  GlobalUnlock(data.hCtlStyle);
  return TRUE;
}

WORD SLIDERIDTOTEXT(HWND hDlg, LPSTR lpszText, WORD wSize) {
  StyleData data;
  if (!DataOf(hDlg, &data) || !data.lpfnIdToStr) return 0;
  LPCTLSTYLE style = SLIDERSTYLELOCK(hDlg);
  if (!style) return 0;
  // The id is copied and the lock dropped before the editor's callback runs.
  WORD id = style->wId;
  SLIDERSTYLEUNLOCK(hDlg);
  return data.lpfnIdToStr(id, lpszText, wSize);
}

DWORD SLIDERTEXTTOID(HWND hDlg, LPSTR lpszText) {
  StyleData data;
  if (!DataOf(hDlg, &data) || !data.lpfnStrToId) return 0;
  DWORD answer = data.lpfnStrToId(lpszText);
  // An answer of 0x00690001 has low word 1, so it is valid, and the high word 0x69 stores id 105.
  // A low word of 0 leaves the CTLSTYLE unchanged.
  if (LOWORD(answer)) {
    if (LPCTLSTYLE style = SLIDERSTYLELOCK(hDlg)) {
      style->wId = HIWORD(answer);
      SLIDERSTYLEUNLOCK(hDlg);
    }
  }
  return answer;
}

BOOL SLIDERSTYLE(HWND hwndParent, HGLOBAL hCtlStyle, LPFNSTRTOID lpfnStrToId, LPFNIDTOSTR lpfnIdToStr) {
  return SLIDERSTYLEDIALOG(glidebar::Instance(), "STYLEDLG", hwndParent, SLIDERDLGFN, 0, hCtlStyle, lpfnStrToId,
                           lpfnIdToStr);
}
