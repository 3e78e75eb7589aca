// CDC and its kinds.
#include "platform/mfc/dc.h"

#include <memory>

#include "platform/mfc/exceptions.h"
#include "platform/mfc/handlemap.h"
#include "platform/mfc/wnd.h"

namespace kv::mfc {
// Wraps GDI device contexts in CDC objects and keeps one map from handles to those objects. Attach
// and Detach keep a handle and its permanent map entry in step; creation, deletion and the
// window-bound kinds at the end go through them. FromHandle searches the same map and falls back
// to a temporary wrapper. The drawing, attribute and mapping methods pass m_hDC to the GDI
// function of the same name, turning wrappers into handles on the way in, and packed results or
// previous handles into objects on the way out.
CGdiObject* GdiWrapper(HGDIOBJ h, const CRuntimeClass* cls);  // gdiobj.cpp
}

namespace {

// Built on the first call and not destroyed, so a CDC that dies during static destruction can
// still reach the map from Detach.
kv::mfc::HandleMap<HDC, CDC>& Map() {
  static auto* map = new kv::mfc::HandleMap<HDC, CDC>;  // lives until exit
  return *map;
}

// Sets both handles together, so they agree after Attach, Detach and Borrow. The map takes this
// function as a callback for its temporary wrappers: one destroyed with its handle still set would
// delete a DC it does not own.
void SetHandle(CDC* dc, HDC h) { dc->m_hDC = dc->m_hAttribDC = h; }

// Turns the handle GDI reports as previously selected into a wrapper of class T. The cast is
// unchecked, so T must match the kind of object that was selected; the overloads guarantee this by
// using the same kind for the argument and the result.
template <class T>
T* Selected(HGDIOBJ old) {
  return static_cast<T*>(kv::mfc::GdiWrapper(old, T::GetThisClass()));
}

// A null wrapper becomes a null handle, so callers can pass an optional object without testing it
// first.
HGDIOBJ Handle(const CGdiObject* o) { return o ? o->m_hObject : nullptr; }

// One DWORD carries both coordinates, which leaves 16 bits for each. MoveTo instead takes the old
// position through a POINT, where the coordinates have their full width.
CPoint PointOf(DWORD packed) { return CPoint(packed); }
CSize SizeOf(DWORD packed) { return CSize(packed); }

}  // namespace

// CDC can be created through its runtime class because it has a default constructor. The three
// derived kinds need a window to construct, so they get type information without dynamic creation.
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
  // Applies to a DC that is still held. The derived kinds detach theirs in their own destructors,
  // which run first, so a borrowed DC does not reach this deletion.
  if (m_hDC) DeleteDC();
}

// Permanent entries are searched first, so a DC with an owning object yields that object and not a
// second wrapper. A temporary result must not be kept beyond the next DeleteTempMap.
CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  if (CDC* p = Map().LookupPermanent(hDC)) return p;
  return Map().Temporary(
      hDC, RUNTIME_CLASS(CDC), [] { return std::make_unique<CDC>(); }, SetHandle);
}

void CDC::DeleteTempMap() { Map().DeleteTemp(SetHandle); }

BOOL CDC::Attach(HDC hDC) {
  // Refuses a null handle, an object that already holds a DC, and a handle that another object has
  // registered. The object and the map stay unchanged in these cases, which Borrow relies on.
  if (!hDC || m_hDC || Map().LookupPermanent(hDC)) return FALSE;
  SetHandle(this, hDC);
  Map().SetPermanent(hDC, this);
  return TRUE;
}

// Gives up the handle without deleting the DC; the caller takes over that duty. On an empty object
// it returns null and leaves the map alone.
HDC CDC::Detach() {
  HDC h = m_hDC;
  // The map is told which object lets go, because after Borrow the handle may be registered to a
  // different one.
  if (h) Map().RemovePermanent(h, this);
  SetHandle(this, nullptr);
  return h;
}

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData) {
  // A failed creation yields a null handle, which Attach reports as FALSE.
  return Attach(::CreateDC(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}

// A new memory DC starts with a 1 by 1 monochrome bitmap, so a real bitmap has to be selected
// before drawing is useful.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach runs before the deletion, as its result is the argument. The map entry is therefore
  // gone before GDI can hand out the same handle value again.
  return ::DeleteDC(Detach());
}

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
// A positive number is a result of SaveDC; a negative one counts back from the latest save, so -1
// undoes the last SaveDC.
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

// -- objects --------------------------------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pPen) { return Selected<CPen>(::SelectObject(m_hDC, Handle(pPen))); }
CBrush* CDC::SelectObject(CBrush* pBrush) { return Selected<CBrush>(::SelectObject(m_hDC, Handle(pBrush))); }
CFont* CDC::SelectObject(CFont* pFont) { return Selected<CFont>(::SelectObject(m_hDC, Handle(pFont))); }
CBitmap* CDC::SelectObject(CBitmap* pBitmap) { return Selected<CBitmap>(::SelectObject(m_hDC, Handle(pBitmap))); }
// For a region GDI returns a small type code and not a handle, so the result must not go through
// Selected. The step through intptr_t is needed because a pointer cannot be cast straight to a
// narrower int.
int CDC::SelectObject(CRgn* pRgn) {
  return static_cast<int>(reinterpret_cast<intptr_t>(::SelectObject(m_hDC, Handle(pRgn))));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return Selected<CGdiObject>(::SelectObject(m_hDC, Handle(pObject)));
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
  return Selected<CGdiObject>(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
// Palettes have their own GDI call, which wants a typed HPALETTE, so the plain Handle helper does
// not fit here. The colours take effect with RealizePalette.
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return Selected<CPalette>(
      ::SelectPalette(m_hDC, pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr, bForceBackground));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

// -- attributes ---------------------------------------------------------------------------------------------

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
// Like the other attribute setters here, this returns the previous value, so a caller can keep it
// and set it back after drawing.
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
int CDC::SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
int CDC::SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
UINT CDC::SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
CPoint CDC::GetBrushOrg() const { return PointOf(::GetBrushOrg(m_hDC)); }
CPoint CDC::SetBrushOrg(int x, int y) { return PointOf(::SetBrushOrg(m_hDC, x, y)); }
CPoint CDC::SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
COLORREF CDC::GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hDC, crColor); }

// -- mapping -------------------------------------------------------------------------------------------------

int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }
int CDC::SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
CPoint CDC::GetViewportOrg() const { return PointOf(::GetViewportOrg(m_hDC)); }
CPoint CDC::SetViewportOrg(int x, int y) { return PointOf(::SetViewportOrg(m_hDC, x, y)); }
CPoint CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
// Adds to the present origin and returns the old one: from (10, 20), an offset of (5, 5) leaves
// (15, 25) and returns (10, 20).
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) { return PointOf(::OffsetViewportOrg(m_hDC, nWidth, nHeight)); }
CSize CDC::GetViewportExt() const { return SizeOf(::GetViewportExt(m_hDC)); }
CSize CDC::SetViewportExt(int cx, int cy) { return SizeOf(::SetViewportExt(m_hDC, cx, cy)); }
CSize CDC::SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
CPoint CDC::GetWindowOrg() const { return PointOf(::GetWindowOrg(m_hDC)); }
CPoint CDC::SetWindowOrg(int x, int y) { return PointOf(::SetWindowOrg(m_hDC, x, y)); }
CPoint CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) { return PointOf(::OffsetWindowOrg(m_hDC, nWidth, nHeight)); }
CSize CDC::GetWindowExt() const { return SizeOf(::GetWindowExt(m_hDC)); }
CSize CDC::SetWindowExt(int cx, int cy) { return SizeOf(::SetWindowExt(m_hDC, cx, cy)); }
CSize CDC::SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
// A RECT is four LONGs laid out like two POINTs, so the corners are converted in place as an array
// of two. In MM_TEXT with the viewport origin at (10, 20) and the window origin at zero, {10, 20,
// 110, 70} becomes {0, 0, 100, 50}.
void CDC::DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
// The same two-point view of the rectangle, converted the other way. A mapping whose y axis points
// up can leave top greater than bottom, since the corners are not reordered.
void CDC::LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }

// -- clipping ------------------------------------------------------------------------------------------------

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::PtVisible(POINT point) const { return PtVisible(point.x, point.y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }
// A null region removes the clip region, so drawing is again limited just by the device or window.
int CDC::SelectClipRgn(CRgn* pRgn) {
  return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
// The rectangle is read without a test, so it must not be null. The other overloads that unpack a
// rectangle have the same precondition.
int CDC::ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
int CDC::OffsetClipRgn(SIZE size) { return OffsetClipRgn(size.cx, size.cy); }

// -- lines and shapes -----------------------------------------------------------------------------------------

CPoint CDC::GetCurrentPosition() const { return PointOf(::GetCurrentPosition(m_hDC)); }
CPoint CDC::MoveTo(int x, int y) {
  // Zeroed first, so a MoveToEx that fails without writing gives (0, 0) and not stray values.
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}
CPoint CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT point) { return LineTo(point.x, point.y); }
BOOL CDC::Polyline(LPPOINT lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
BOOL CDC::Polygon(LPPOINT lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
// The point is a size, not a position: x and y are the width and height of the ellipse that rounds
// the corners.
BOOL CDC::RoundRect(LPCRECT r, POINT point) {
  return RoundRect(r->left, r->top, r->right, r->bottom, point.x, point.y);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
  ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
  ::FrameRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
  // A missing region or brush gives FALSE before any handle is read. The chain also reduces GDI's
  // nonzero success value to 1.
  return pRgn && pBrush && ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject), static_cast<HBRUSH>(pBrush->m_hObject));
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
  return pRgn && pBrush &&
         ::FrameRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject), static_cast<HBRUSH>(pBrush->m_hObject), nWidth, nHeight);
}
BOOL CDC::InvertRgn(CRgn* pRgn) { return pRgn && ::InvertRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject)); }
BOOL CDC::PaintRgn(CRgn* pRgn) { return pRgn && ::PaintRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject)); }

// -- bitmaps --------------------------------------------------------------------------------------------------

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
  return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
  // The source may be null for raster operations that use no source, such as PATCOPY or BLACKNESS.
  return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
  return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth, nSrcHeight,
                      dwRop);
}
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
COLORREF CDC::SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }

// -- text -----------------------------------------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
// The length comes from the string object, so the text is not scanned for its end.
BOOL CDC::TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths) {
  return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}
// The rectangle is not const because DT_CALCRECT makes the call measure the text and store the
// needed size there.
int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
  return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}
CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  // Starts at zero, so a failed measurement is reported as an empty size.
  SIZE size{};
  ::GetTextExtentPoint(m_hDC, lpszString, nCount, &size);
  return CSize(size);
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
int CDC::GetTextFace(int nCount, LPSTR lpszFacename) const { return ::GetTextFace(m_hDC, nCount, lpszFacename); }

// -- paint, client and window DCs -------------------------------------------------------------------------------

namespace {

// Takes a DC the window manager lent; a window's own DC may have an object already (a nested
// client DC inside a paint), and then this one only uses it.
void Borrow(CDC* dc, HDC h) {
  // Throwing inside the constructor means the derived destructor will not run, so nothing is
  // released for a DC that was not obtained. The CDC part is destroyed with a null handle and does
  // nothing.
  if (!h) AfxThrowResourceException();
  // The object is new and h is not null, so Attach can fail here just because another object has
  // the handle registered. That object keeps the map entry, and FromHandle goes on returning it.
  if (!dc->Attach(h)) SetHandle(dc, h);
}

}  // namespace

// BeginPaint fills m_ps, which must stay intact until the destructor hands it to EndPaint.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Borrow(this, ::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  // Empties the object before the paint ends, so that ~CDC finds no handle and does not delete the
  // window manager's DC.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Borrow(this, ::GetDC(m_hWnd)); }

// Detach supplies the handle and clears the object in one step: the DC goes back to its window,
// and ~CDC then has nothing to delete.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Borrow(this, ::GetWindowDC(m_hWnd)); }

// Uses the window handle saved at construction, since ReleaseDC needs the same window that
// GetWindowDC was given.
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
