// CDC and its kinds: CPaintDC (BeginPaint ... EndPaint), CClientDC (GetDC ... ReleaseDC) and
// CWindowDC (GetWindowDC ... ReleaseDC). A CDC that made its DC (CreateDC, CreateCompatibleDC)
// deletes it when destroyed; FromHandle gives temporary wrappers. SelectObject returns the object
// that was selected before, as the wrapper of its kind (the owning object when there is one).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/mfc/gdiobj.h"
#include "platform/mfc/object.h"
#include "platform/mfc/str.h"
#include "platform/mfc/types.h"
#include "platform/user/user.h"

// Declares the device context wrapper and three variants whose lifetime spans a loan from the
// window manager. CDC holds the handle, the rules for owning it and the drawing interface. The
// variants add the window they borrowed from, a constructor that obtains the DC and a destructor
// that returns it. Because the base destructor deletes a DC it still holds, a variant has to empty
// the object before its base part is destroyed. Overloads taking a point, size or rectangle stand
// beside those taking plain numbers.
class CWnd;

// An object holds at most one DC, and a nonnull handle at destruction is deleted. Call Detach
// first when something else is to keep the DC.
class AFX_CLASS CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC() = default;
  ~CDC() override;

  // Null means no DC. Change it through Attach and Detach rather than by assignment, or the handle
  // map will no longer match the object.
  HDC m_hDC = nullptr;
  // Set to the same value as m_hDC by the code in dc.cpp, whose drawing and query calls go through
  // m_hDC.
  HDC m_hAttribDC = nullptr;
  // Lets a CDC be passed straight to GDI functions. Ownership stays with the object, so the handle
  // must not be deleted through this.
  operator HDC() const { return m_hDC; }  // NOLINT
  // Gives null for an object without a DC, but the object itself has to exist.
  HDC GetSafeHdc() const { return m_hDC; }

  // Null for a null handle. A temporary wrapper is good for immediate use; store the HDC instead
  // of the pointer.
  static CDC* FromHandle(HDC hDC);
  // Ends the life of the temporary wrappers, so pointers from FromHandle that were not owning
  // objects are invalid afterwards.
  static void DeleteTempMap();
  // On TRUE the object takes ownership, and its destructor will delete the DC. On FALSE ownership
  // stays with the caller.
  BOOL Attach(HDC hDC);
  HDC Detach();

  BOOL CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData);
  BOOL CreateCompatibleDC(CDC* pDC);  // null: compatible with the screen
  // FALSE when there is no DC. Afterwards the object is empty and can take or create another.
  BOOL DeleteDC();
  int SaveDC();
  BOOL RestoreDC(int nSavedDC);
  int GetDeviceCaps(int nIndex) const;

  // -- objects ---------------------------------------------------------------------------------------
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  int SelectObject(CRgn* pRgn);  // the region's type, or ERROR
  CGdiObject* SelectObject(CGdiObject* pObject);
  CGdiObject* SelectStockObject(int nIndex);
  CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
  UINT RealizePalette();

  // -- attributes ------------------------------------------------------------------------------------
  COLORREF GetBkColor() const;
  COLORREF SetBkColor(COLORREF crColor);
  int GetBkMode() const;
  int SetBkMode(int nBkMode);
  COLORREF GetTextColor() const;
  COLORREF SetTextColor(COLORREF crColor);
  int GetROP2() const;
  int SetROP2(int nDrawMode);
  int GetStretchBltMode() const;
  int SetStretchBltMode(int nStretchMode);
  int GetPolyFillMode() const;
  int SetPolyFillMode(int nPolyFillMode);
  UINT GetTextAlign() const;
  UINT SetTextAlign(UINT nFlags);
  CPoint GetBrushOrg() const;
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT point);
  COLORREF GetNearestColor(COLORREF crColor) const;

  // -- mapping ---------------------------------------------------------------------------------------
  int GetMapMode() const;
  int SetMapMode(int nMapMode);
  CPoint GetViewportOrg() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point);
  CPoint OffsetViewportOrg(int nWidth, int nHeight);
  CSize GetViewportExt() const;
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE size);
  CPoint GetWindowOrg() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point);
  CPoint OffsetWindowOrg(int nWidth, int nHeight);
  CSize GetWindowExt() const;
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE size);
  // The points are converted in place; the default count suits a single POINT.
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
  void DPtoLP(LPRECT lpRect) const;
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
  void LPtoDP(LPRECT lpRect) const;

  // -- clipping --------------------------------------------------------------------------------------
  int GetClipBox(LPRECT lpRect) const;
  // Tests the point against the clip region in logical coordinates.
  BOOL PtVisible(int x, int y) const;
  BOOL PtVisible(POINT point) const;
  BOOL RectVisible(LPCRECT lpRect) const;
  int SelectClipRgn(CRgn* pRgn);
  int ExcludeClipRect(int x1, int y1, int x2, int y2);
  int ExcludeClipRect(LPCRECT lpRect);
  int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(LPCRECT lpRect);
  int OffsetClipRgn(int x, int y);
  int OffsetClipRgn(SIZE size);

  // -- lines and shapes ------------------------------------------------------------------------------
  CPoint GetCurrentPosition() const;
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point);
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point);
  BOOL Polyline(LPPOINT lpPoints, int nCount);
  BOOL Polygon(LPPOINT lpPoints, int nCount);
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT lpRect);
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL RoundRect(LPCRECT lpRect, POINT point);
  BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(LPCRECT lpRect);
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void InvertRect(LPCRECT lpRect);
  void DrawFocusRect(LPCRECT lpRect);
  BOOL DrawIcon(int x, int y, HICON hIcon);
  BOOL DrawIcon(POINT point, HICON hIcon);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
  BOOL InvertRgn(CRgn* pRgn);
  BOOL PaintRgn(CRgn* pRgn);

  // -- bitmaps ---------------------------------------------------------------------------------------
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                  DWORD dwRop);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const;
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF SetPixel(POINT point, COLORREF crColor);

  // -- text ------------------------------------------------------------------------------------------
  BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, const CString& str);
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths);
  int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  // Measures with the font selected at the time, so select the font first. The result is in
  // logical units.
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  int GetTextFace(int nCount, LPSTR lpszFacename) const;
};

// Meant for handling WM_PAINT: construction begins the paint and destruction ends it, so the
// object's scope should cover the drawing.
class AFX_CLASS CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* pWnd);  // throws CResourceException when BeginPaint gives no DC
  ~CPaintDC() override;
  // Public so that a paint handler can read the area to redraw from rcPaint. EndPaint receives it
  // too, so treat it as read-only.
  PAINTSTRUCT m_ps{};

 protected:
  // A copy of the handle, so the destructor does not have to reach back through the CWnd pointer.
  HWND m_hWnd = nullptr;
};

// The origin is the top left of the client area. Keep such an object short-lived, as the DC is on
// loan until the destructor runs.
class AFX_CLASS CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);  // null: the screen; throws CResourceException without a DC
  ~CClientDC() override;

 protected:
  // Stays null when the DC was taken for the screen, and is passed as null again on release.
  HWND m_hWnd = nullptr;
};

// Covers the whole window, frame and caption included, so its origin is the window's corner and
// not the client area's.
class AFX_CLASS CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* pWnd);  // null: the screen; throws CResourceException without a DC
  ~CWindowDC() override;

 protected:
  HWND m_hWnd = nullptr;
};
