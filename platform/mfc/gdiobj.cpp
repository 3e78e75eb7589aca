// The GDI object wrappers.
#include "platform/mfc/gdiobj.h"

#include <cstring>
#include <memory>

#include "platform/kernel/resource.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/exceptions.h"
#include "platform/mfc/handlemap.h"
#include "platform/mfc/winapp.h"

namespace {

// Ties GDI handles to wrapper objects through one map shared by the wrapper classes here. Create
// and load members pass a new handle to Attach, which records the wrapper as its owner; Detach
// removes that record, and DeleteObject and the destructor go through Detach before the handle is
// freed. FromHandle and GdiWrapper look for an owner first and otherwise get a temporary wrapper,
// which DeleteTempMap later empties and frees without touching the GDI object. The map is never
// deleted, so a wrapper with static lifetime can still detach itself during exit.
kv::mfc::HandleMap<HGDIOBJ, CGdiObject>& Map() {
  static auto* map = new kv::mfc::HandleMap<HGDIOBJ, CGdiObject>;  // lives until exit
  return *map;
}

// Writes the field directly instead of calling Attach, so a temporary wrapper does not enter the
// permanent map as an owner.
void SetHandle(CGdiObject* o, HGDIOBJ h) { o->m_hObject = h; }

// The wrapper of class T for h: the owning object when it is one of T, else a temporary T.
template <class T>
T* WrapperOf(HGDIOBJ h) {
  if (!h) return nullptr;
  CGdiObject* p = Map().LookupPermanent(h);
  // An owner of another class cannot be cast to T. If a plain CGdiObject has attached a pen,
  // CPen::FromHandle passes over it and gets a temporary CPen for the same handle, while the owner
  // stays registered.
  if (p && p->IsKindOf(T::GetThisClass())) return static_cast<T*>(p);
  // The class is part of the map's key, so an entry found here was made as a T and the downcast
  // holds.
  return static_cast<T*>(Map().Temporary(
      h, T::GetThisClass(), [] { return std::make_unique<T>(); }, SetHandle));
}

// A packed DIB of the module's resources as a bitmap compatible with the screen; null when the
// resource is missing or malformed.
HBITMAP LoadBitmapResource(HINSTANCE hInstance, LPCSTR lpszName) {
  HRSRC res = FindResource(hInstance, lpszName, RT_BITMAP);
  if (!res) return nullptr;
  DWORD size = SizeofResource(hInstance, res);
  HGLOBAL mem = LoadResource(hInstance, res);
  if (!mem) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(mem));
  HBITMAP result = nullptr;
  if (bytes && size >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER header;
    // Copied out because the resource bytes need not be aligned for the struct.
    memcpy(&header, bytes, sizeof header);
    size_t colors = header.biClrUsed;
    // A zero biClrUsed means a full table at up to 8 bits per pixel: 4 bits give 16 entries of 4
    // bytes, so after a 40-byte header the pixels start at 40 + 64 = 104. Deeper bitmaps have a
    // table only when biClrUsed gives its length.
    if (colors == 0 && header.biBitCount <= 8) colors = size_t{1} << header.biBitCount;
    size_t table = colors * sizeof(RGBQUAD);
    // After the plain 40-byte header the three colour masks follow as separate DWORDs, 12 bytes
    // more; a longer header holds them itself.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) table += 3 * sizeof(DWORD);
    size_t offset = header.biSize + table;
    // A negative height marks a top-down bitmap, whose row count is the absolute value. Widening
    // before the negation keeps the smallest 32-bit value from overflowing.
    int64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    // Rows are padded to whole DWORDs: 10 pixels of 24 bits are 240 bits, rounded up to 256, so 32
    // bytes.
    int64_t stride = WIDTHBYTES(int64_t{header.biWidth} * header.biBitCount);
    // The order matters: offset <= size comes before size - offset, which is unsigned and would
    // wrap round to a huge room for pixels. A bit count of 0 gives stride 0 and is refused here
    // too.
    if (header.biSize >= sizeof(BITMAPINFOHEADER) && header.biSize <= size && header.biWidth > 0 && colors <= 256 &&
        offset <= size && stride > 0 && height > 0 && stride * height <= int64_t(size - offset)) {
      HDC screen = ::GetDC(nullptr);
      // The resource itself serves as the BITMAPINFO, since the masks or colour table follow its
      // header directly; the pixels begin at offset.
      result = CreateDIBitmap(screen, &header, CBM_INIT, bytes + offset, reinterpret_cast<const BITMAPINFO*>(bytes),
                              DIB_RGB_COLORS);
      ::ReleaseDC(nullptr, screen);
    }
  }
  // The bitmap has its own copy of the pixels by now, so it does not depend on the resource.
  FreeResource(mem);
  return result;
}

}  // namespace

// -- CGdiObject ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return WrapperOf<CGdiObject>(hObject); }

// Each handle is set to null before its wrapper is destroyed; otherwise ~CGdiObject would delete
// GDI objects the wrapper does not own. Temporary pointers from FromHandle must not be used after
// this.
void CGdiObject::DeleteTempMap() { Map().DeleteTemp(SetHandle); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  // The null test is what turns a failed ::Create call into FALSE in the Create members. The other
  // two keep one handle per wrapper and one owner per handle, so a wrapper must be emptied before
  // it can take another handle.
  if (!hObject || m_hObject || Map().LookupPermanent(hObject)) return FALSE;
  m_hObject = hObject;
  Map().SetPermanent(hObject, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  // The map erases the entry only if it names this object, so detaching a temporary wrapper leaves
  // the real owner's record in place.
  if (h) Map().RemovePermanent(h, this);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detaching first means the map has no entry for a dead handle, whose value could later be given
  // to a new object. On a temporary wrapper this still deletes the real GDI object.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// -- pens, brushes, fonts -------------------------------------------------------------------------------

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
  // On failure m_hObject is still null, so the base destructor that runs during the throw has
  // nothing to delete.
  if (!CreatePen(nPenStyle, nWidth, crColor)) AfxThrowResourceException();
}
CPen* CPen::FromHandle(HPEN hPen) { return WrapperOf<CPen>(hPen); }
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }

CBrush::CBrush(COLORREF crColor) {
  if (!CreateSolidBrush(crColor)) AfxThrowResourceException();
}
CBrush::CBrush(int nIndex, COLORREF crColor) {
  if (!CreateHatchBrush(nIndex, crColor)) AfxThrowResourceException();
}
CBrush::CBrush(CBitmap* pBitmap) {
  // A null pBitmap also ends here, as CreatePatternBrush returns FALSE for it.
  if (!CreatePatternBrush(pBitmap)) AfxThrowResourceException();
}
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return WrapperOf<CBrush>(hBrush); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(LPLOGBRUSH lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return pBitmap && Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

CFont* CFont::FromHandle(HFONT hFont) { return WrapperOf<CFont>(hFont); }
BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
  return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                             nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

// -- bitmaps ----------------------------------------------------------------------------------------------

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return WrapperOf<CBitmap>(hBitmap); }
BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
  // A missing or malformed resource comes back as null, which Attach refuses, so the result is
  // FALSE.
  return Attach(LoadBitmapResource(AfxGetResourceHandle(), lpszResourceName));
}
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  // Makes an ordinary compatible bitmap; nothing marks it as discardable.
  return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits) {
  return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
  return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(dwCount), lpBits));
}

// -- palettes ---------------------------------------------------------------------------------------------

CPalette* CPalette::FromHandle(HPALETTE hPalette) { return WrapperOf<CPalette>(hPalette); }
BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
  return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
void CPalette::AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
  ::AnimatePalette(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), crColor);
}
BOOL CPalette::ResizePalette(UINT nNumEntries) {
  return ::ResizePalette(static_cast<HPALETTE>(m_hObject), nNumEntries);
}

// -- regions ----------------------------------------------------------------------------------------------

CRgn* CRgn::FromHandle(HRGN hRgn) { return WrapperOf<CRgn>(hRgn); }
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode) {
  return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
// Reshapes the region already held, keeping its handle, so unlike CreateRectRgn it needs no empty
// wrapper.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
// The result goes into this object's existing region, so one must have been created first, even if
// empty. A null source is passed on as a null handle.
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode) {
  return ::CombineRgn(static_cast<HRGN>(m_hObject), pRgn1 ? static_cast<HRGN>(pRgn1->m_hObject) : nullptr,
                      pRgn2 ? static_cast<HRGN>(pRgn2->m_hObject) : nullptr, nCombineMode);
}
// RGN_COPY reads only the first source, hence the null second one.
int CRgn::CopyRgn(CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* pRgn) const {
  return pRgn && ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn->m_hObject));
}
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
int CRgn::OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }

// The wrappers SelectObject returns (dc.cpp).
namespace kv::mfc {
// Compares classes exactly, not by IsKindOf, so a class derived from CPen, or a null cls, reaches
// the plain CGdiObject case at the end. Callers may cast the result to the class they named when
// it is one of the six listed.
CGdiObject* GdiWrapper(HGDIOBJ h, const CRuntimeClass* cls) {
  if (cls == RUNTIME_CLASS(CPen)) return WrapperOf<CPen>(h);
  if (cls == RUNTIME_CLASS(CBrush)) return WrapperOf<CBrush>(h);
  if (cls == RUNTIME_CLASS(CFont)) return WrapperOf<CFont>(h);
  if (cls == RUNTIME_CLASS(CBitmap)) return WrapperOf<CBitmap>(h);
  if (cls == RUNTIME_CLASS(CPalette)) return WrapperOf<CPalette>(h);
  if (cls == RUNTIME_CLASS(CRgn)) return WrapperOf<CRgn>(h);
  return WrapperOf<CGdiObject>(h);
}
}  // namespace kv::mfc
