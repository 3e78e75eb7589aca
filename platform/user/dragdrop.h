// Files dropped on a window: a window that called DragAcceptFiles(hwnd, TRUE) (WS_EX_ACCEPTFILES)
// gets WM_DROPFILES (posted, wParam = the HDROP, lParam 0) for files dropped on it or on a child
// of it that does not take drops itself. The HDROP is global memory that DragFinish frees.
#pragma once

#include "platform/user/user.h"

typedef HANDLE HDROP;

KVAPI void DragAcceptFiles(HWND hwnd, BOOL fAccept);
// iFile 0xFFFF (or 0xFFFFFFFF): the number of files. lpszFile NULL: the length of name iFile
// without its NUL. Otherwise copies at most cb - 1 characters and a NUL and returns how many.
KVAPI UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb);
// The drop point in the client coordinates of the window that got the drop; TRUE when it lies
// in the client area.
KVAPI BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
KVAPI void DragFinish(HDROP hDrop);
