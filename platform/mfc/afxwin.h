// The class library's window part: one header for the suite to include. It brings the core
// (afx.h), the window manager's and the drawing layer's interfaces, and:
//   CPoint, CSize, CRect                     types.h
//   CCmdTarget, CCmdUI, message maps         cmdtarget.h, msgmap.h
//   CGdiObject, CPen, CBrush, CFont,
//   CBitmap, CPalette, CRgn                  gdiobj.h
//   CDC, CPaintDC, CClientDC, CWindowDC      dc.h
//   CMenu                                    menu.h
//   CWnd                                     wnd.h
//   CStatic, CButton, CEdit, CListBox,
//   CComboBox, CScrollBar                    ctrls.h
//   CDialog, CDataExchange, DDX_, DDV_       dialog.h, ddx.h
//   CFrameWnd                                frame.h
//   CWinApp and the Afx functions            winapp.h
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cmdtarget.h"
#include "platform/mfc/ctrls.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/gdiobj.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/msgmap.h"
#include "platform/mfc/types.h"
#include "platform/mfc/winapp.h"
#include "platform/mfc/wnd.h"
#include "platform/user/menu.h"
#include "platform/user/user.h"
