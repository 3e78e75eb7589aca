/*
 * Keeps device contexts behind handles: creates and deletes them, selects objects, saves and
 * restores state, and maps coordinates. Public calls turn the handle into a DCObject through
 * LookupDC and then read or change its DCState. Drawing code asks the object for Target() and
 * Clip(); the clip is cached, so code that changes the origin, a region or the selected bitmap
 * calls ClipChanged() afterwards. SaveDC and RestoreDC copy whole DCState values, whereas origin,
 * window regions, owner and log sit outside the state and survive both RestoreDC and ResetDC.
 */
#include "platform/gdi/dc.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/hooks.h"
#include "platform/gdi/window_dc.h"
#include "platform/screen/screen.h"

namespace kv::gdi {
namespace {

// Not owned: the log must stay alive until SetGlobalDrawLog replaces it or sets null.
screen::DrawLog* g_globalLog = nullptr;

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Leaves the bitmap empty; InsertDC supplies one for a new memory DC and ResetDC puts the current
// one back.
DCState DefaultState() {
  DCState s;
  s.pen = StockRef<PenObject>(BLACK_PEN, Kind::Pen);
  s.brush = StockRef<BrushObject>(WHITE_BRUSH, Kind::Brush);
  s.font = StockRef<FontObject>(SYSTEM_FONT, Kind::Font);
  s.palette = StockRef<PaletteObject>(DEFAULT_PALETTE, Kind::Palette);
  return s;
}

// Takes over the DC and returns its handle. The type must be set beforehand, since a memory DC
// gets the default bitmap here so that Target() has a surface.
HDC InsertDC(std::shared_ptr<DCObject> dc) {
  if (dc->type == DCType::Memory) {
    uint32_t bm = DefaultBitmapHandle();
    dc->state.bitmap = Ref<BitmapObject>{bm, LookupAs<BitmapObject>(bm, Kind::Bitmap)};
  }
  return MakeHandle<HDC>(Insert(std::move(dc)));
}

void SetDeviceFromScreen(DCObject& dc) {
  dc.paletteDevice = screen::IsPaletteDevice();
  dc.deviceWidth = screen::Width();
  dc.deviceHeight = screen::Height();
}

}  // namespace

std::shared_ptr<DCObject> LookupDC(HDC h) { return LookupAs<DCObject>(HandleValue(h), Kind::DC); }

// Works in 128 bits so the product cannot overflow, and rounds magnitudes before restoring the
// sign: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4. A zero divisor yields 0, and results
// beyond the 64-bit range saturate.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  using Wide = __int128;
  Wide n = Wide{a} * b;
  bool neg = (n < 0) != (c < 0);
  Wide an = n < 0 ? -n : n, ac = c < 0 ? -Wide{c} : Wide{c};
  Wide q = (an + ac / 2) / ac;
  if (q > INT64_MAX) q = INT64_MAX;
  return static_cast<int64_t>(neg ? -q : q);
}

screen::Surface* DCObject::Target() const {
  if (type == DCType::Memory) return state.bitmap ? state.bitmap->surface.get() : nullptr;
  return surface.get();
}

const Region& DCObject::Clip() {
  screen::Surface* t = Target();
  // The cache is keyed on the surface pointer and size. Region and origin changes are not compared
  // here, which is why setters must call ClipChanged().
  if (clipValid_ && t == clipSurface_ && t && t->Width() == clipW_ && t->Height() == clipH_) return clipCache_;
  clipSurface_ = t;
  clipW_ = t ? t->Width() : -1;
  clipH_ = t ? t->Height() : -1;
  clipValid_ = true;
  if (!t) {
    clipCache_ = Region();
    return clipCache_;
  }
  Region r(RECT{0, 0, t->Width(), t->Height()});
  if (visible) r = Region::Combine(r, *visible, RGN_AND);
  if (paint) r = Region::Combine(r, *paint, RGN_AND);
  if (state.clip) {
    // The application's clip is in device coordinates, so a copy is shifted onto the surface: with
    // origin (100, 50), a clip of (0, 0, 10, 10) becomes (100, 50, 110, 60). The stored clip stays
    // unshifted.
    Region c = *state.clip;
    c.Offset(origin.x, origin.y);
    r = Region::Combine(r, c, RGN_AND);
  }
  clipCache_ = std::move(r);
  return clipCache_;
}

// Extents play no part in MM_TEXT, and equal origins cancel out. The DC's surface origin is not
// considered.
bool DCObject::Identity() const {
  return state.mapMode == MM_TEXT && state.windowOrg.x == state.viewportOrg.x &&
         state.windowOrg.y == state.viewportOrg.y;
}

// Outside MM_TEXT the offset from the window origin is scaled before the viewport origin is added.
// With window origin 10, window extent 100, viewport origin 5 and viewport extent 50, x = 30
// becomes 20 * 50 / 100 + 5 = 15.
POINT DCObject::LpToDp(POINT p) const {
  const DCState& s = state;
  if (s.mapMode == MM_TEXT)
    return POINT{ClampInt(int64_t{p.x} - s.windowOrg.x + s.viewportOrg.x),
                 ClampInt(int64_t{p.y} - s.windowOrg.y + s.viewportOrg.y)};
  return POINT{ClampInt(MulDivRound(int64_t{p.x} - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x),
               ClampInt(MulDivRound(int64_t{p.y} - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y)};
}

// Swaps the roles of window and viewport. Rounding makes the round trip inexact: with window
// extent 100 and viewport extent 50, logical 11 maps to device 6, which maps back to 12.
POINT DCObject::DpToLp(POINT p) const {
  const DCState& s = state;
  if (s.mapMode == MM_TEXT)
    return POINT{ClampInt(int64_t{p.x} - s.viewportOrg.x + s.windowOrg.x),
                 ClampInt(int64_t{p.y} - s.viewportOrg.y + s.windowOrg.y)};
  return POINT{ClampInt(MulDivRound(int64_t{p.x} - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x),
               ClampInt(MulDivRound(int64_t{p.y} - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y)};
}

// Corners are reordered because extents of opposite sign flip an axis: with a y scale of -1, top 0
// and bottom 10 map to 0 and -10, giving top -10 and bottom 0.
RECT DCObject::LpRectToSurface(int l, int t, int r, int b) const {
  POINT a = LpToSurface(POINT{l, t}), c = LpToSurface(POINT{r, b});
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Lengths ignore origins and use absolute extents, so a flipped axis does not change the sign:
// window extent -200 and viewport extent 100 turn 10 into 5.
int DCObject::ScaleWidthToDevice(int w) const {
  if (state.mapMode == MM_TEXT) return w;
  return ClampInt(MulDivRound(w, std::abs(state.viewportExt.cx), std::abs(state.windowExt.cx)));
}
int DCObject::ScaleHeightToDevice(int h) const {
  if (state.mapMode == MM_TEXT) return h;
  return ClampInt(MulDivRound(h, std::abs(state.viewportExt.cy), std::abs(state.windowExt.cy)));
}
int DCObject::ScaleWidthToLogical(int w) const {
  if (state.mapMode == MM_TEXT) return w;
  return ClampInt(MulDivRound(w, std::abs(state.windowExt.cx), std::abs(state.viewportExt.cx)));
}
int DCObject::ScaleHeightToLogical(int h) const {
  if (state.mapMode == MM_TEXT) return h;
  return ClampInt(MulDivRound(h, std::abs(state.windowExt.cy), std::abs(state.viewportExt.cy)));
}

bool Recording(const DCObject& dc) { return dc.log || g_globalLog; }

void Record(DCObject& dc, uint32_t hdc, screen::DrawRecord r) {
  r.hdc = hdc;
  // The DC's log gets a copy first, because the second Add moves the record away. If both are the
  // same log, the record goes in once.
  if (dc.log) dc.log->Add(r);
  if (g_globalLog && g_globalLog != dc.log) g_globalLog->Add(std::move(r));
}

namespace hooks {

BOOL SetDrawLog(HDC hdc, screen::DrawLog* log) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  dc->log = log;
  return TRUE;
}

void SetGlobalDrawLog(screen::DrawLog* log) { g_globalLog = log; }

}  // namespace hooks

// --- The window manager's interface -----------------------------------------------------------

HDC CreateSurfaceDC(std::shared_ptr<screen::Surface> surface, const SurfaceDCOptions& options) {
  if (!surface) return nullptr;
  auto dc = std::make_shared<DCObject>();
  dc->type = DCType::Surface;
  dc->paletteDevice = surface->Format() == screen::PixelFormat::Index8;
  dc->deviceWidth = surface->Width();
  dc->deviceHeight = surface->Height();
  dc->technology = options.technology;
  dc->logPixels = options.logPixels > 0 ? options.logPixels : 96;
  dc->origin = options.origin;
  dc->owner = options.owner;
  if (options.visible) {
    auto rgn = LookupRegion(options.visible);
    if (!rgn) return nullptr;
    dc->visible = rgn->region;
  }
  dc->surface = std::move(surface);
  dc->state = DefaultState();
  return InsertDC(std::move(dc));
}

HDC CreateWindowDC(POINT origin, HRGN visible, uintptr_t owner) {
  SurfaceDCOptions o;
  o.origin = origin;
  o.visible = visible;
  o.owner = owner;
  HDC h = CreateSurfaceDC(screen::GetSurface(), o);
  if (auto dc = LookupDC(h)) {
    // The DC was built as a surface DC; from here on it counts as a display DC with the screen's
    // figures.
    dc->type = DCType::Display;
    SetDeviceFromScreen(*dc);
  }
  return h;
}

BOOL SetDCOrigin(HDC hdc, POINT origin) {
  auto dc = LookupDC(hdc);
  if (!dc || dc->type == DCType::Memory) return FALSE;
  dc->origin = origin;
  dc->ClipChanged();
  return TRUE;
}

BOOL GetDCOrigin(HDC hdc, POINT* origin) {
  auto dc = LookupDC(hdc);
  if (!dc || !origin) return FALSE;
  *origin = dc->origin;
  return TRUE;
}

BOOL SetDCVisibleRegion(HDC hdc, HRGN visible) {
  auto dc = LookupDC(hdc);
  if (!dc || dc->type == DCType::Memory) return FALSE;
  // A null handle lifts the limit; an unknown one fails and leaves the old region in place.
  if (visible) {
    auto rgn = LookupRegion(visible);
    if (!rgn) return FALSE;
    dc->visible = rgn->region;
  } else {
    dc->visible.reset();
  }
  dc->ClipChanged();
  return TRUE;
}

BOOL SetDCPaintRegion(HDC hdc, HRGN update) {
  auto dc = LookupDC(hdc);
  if (!dc || dc->type == DCType::Memory) return FALSE;
  if (update) {
    auto rgn = LookupRegion(update);
    if (!rgn) return FALSE;
    dc->paint = rgn->region;
  } else {
    dc->paint.reset();
  }
  dc->ClipChanged();
  return TRUE;
}

BOOL ResetDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  // DefaultState has no bitmap, and a memory DC without one has no Target(), so the selected
  // bitmap is carried over.
  Ref<BitmapObject> bitmap = dc->state.bitmap;
  dc->saved.clear();
  dc->state = DefaultState();
  if (dc->type == DCType::Memory) dc->state.bitmap = bitmap;
  dc->ClipChanged();
  return TRUE;
}

uintptr_t GetDCOwner(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->owner : 0;
}

BOOL IsDC(HDC hdc) { return LookupDC(hdc) ? TRUE : FALSE; }

std::shared_ptr<screen::Surface> GetDCSurface(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return nullptr;
  if (dc->type == DCType::Memory) return dc->state.bitmap ? dc->state.bitmap->surface : nullptr;
  return dc->surface;
}

}  // namespace kv::gdi

using namespace kv::gdi;

// --- Creating and deleting DCs ---------------------------------------------------------------

KVAPI HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
  bool display =
      (driver && strcasecmp(driver, "DISPLAY") == 0) || (!driver && device && strcasecmp(device, "DISPLAY") == 0);
  if (!display) return nullptr;
  return CreateWindowDC(POINT{0, 0}, nullptr, 0);
}

// Copies the device figures of the given DC, not its objects, colours or mapping; a null handle
// means the screen.
KVAPI HDC CreateCompatibleDC(HDC hdc) {
  auto dc = std::make_shared<DCObject>();
  dc->type = DCType::Memory;
  if (hdc) {
    auto base = LookupDC(hdc);
    if (!base) return nullptr;
    dc->paletteDevice = base->paletteDevice;
    dc->technology = base->technology;
    dc->logPixels = base->logPixels;
    dc->deviceWidth = base->deviceWidth;
    dc->deviceHeight = base->deviceHeight;
  } else {
    SetDeviceFromScreen(*dc);
  }
  dc->state = DefaultState();
  return InsertDC(std::move(dc));
}

KVAPI BOOL DeleteDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  uint32_t h = HandleValue(hdc);
  // Drops this function's own reference so that it does not count as a use in RemoveIfUnused.
  dc.reset();
  return RemoveIfUnused(h) ? TRUE : FALSE;
}

KVAPI int SaveDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  // The copied references keep the selected objects alive while the level is saved. Levels count
  // from 1, so 0 can mean failure.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

KVAPI BOOL RestoreDC(HDC hdc, int level) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  int count = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest: with 3 saved, -1 becomes 3 and -3 becomes 1.
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return FALSE;
  // Copied before the resize destroys it. The restored level and those above it are dropped, so
  // restoring 2 of 3 leaves 1.
  dc->state = dc->saved[level - 1];
  dc->saved.resize(level - 1);
  // Claims the bitmap again, so SelectObject finds this DC when another one asks for it.
  if (dc->type == DCType::Memory && dc->state.bitmap) dc->state.bitmap->ownerDC = HandleValue(hdc);
  dc->ClipChanged();
  return TRUE;
}

// --- Objects ---------------------------------------------------------------------------------

KVAPI HGDIOBJ GetStockObject(int index) { return MakeHandle<HGDIOBJ>(StockHandle(index)); }

// Puts the object into the DC state by kind and returns the handle it replaces, or null on
// failure. The kind is tested before the static casts, and the stored Ref keeps the object alive
// while selected.
KVAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  auto dc = LookupDC(hdc);
  uint32_t h = HandleValue(obj);
  auto o = Lookup(h);
  if (!dc || !o) return nullptr;
  DCState& s = dc->state;
  switch (o->kind) {
    case Kind::Pen: {
      uint32_t old = s.pen.handle;
      s.pen = Ref<PenObject>{h, std::static_pointer_cast<PenObject>(o)};
      return MakeHandle<HGDIOBJ>(old);
    }
    case Kind::Brush: {
      uint32_t old = s.brush.handle;
      s.brush = Ref<BrushObject>{h, std::static_pointer_cast<BrushObject>(o)};
      return MakeHandle<HGDIOBJ>(old);
    }
    case Kind::Font: {
      uint32_t old = s.font.handle;
      s.font = Ref<FontObject>{h, std::static_pointer_cast<FontObject>(o)};
      return MakeHandle<HGDIOBJ>(old);
    }
    case Kind::Bitmap: {
      if (dc->type != DCType::Memory) return nullptr;
      auto bm = std::static_pointer_cast<BitmapObject>(o);
      uint32_t self = HandleValue(hdc);
      // ownerDC is a hint that may be out of date, since replacing a bitmap does not clear it. The
      // owner's current and saved states are therefore searched before refusing.
      if (!bm->stock && bm->ownerDC && bm->ownerDC != self && s.bitmap.handle != h) {
        // Held by another DC (its current or saved state) still alive?
        auto other = LookupDC(MakeHandle<HDC>(bm->ownerDC));
        bool held = other && (other->state.bitmap.handle == h ||
                              std::any_of(other->saved.begin(), other->saved.end(),
                                          [h](const DCState& st) { return st.bitmap.handle == h; }));
        if (held) return nullptr;
      }
      uint32_t old = s.bitmap.handle;
      bm->ownerDC = self;
      s.bitmap = Ref<BitmapObject>{h, bm};
      dc->ClipChanged();
      return MakeHandle<HGDIOBJ>(old);
    }
    case Kind::Region: {
      // For a region the result is the region type from SelectClipRgn, not a previous handle.
      int type = SelectClipRgn(hdc, MakeHandle<HRGN>(h));
      return MakeHandle<HGDIOBJ>(static_cast<uint32_t>(type));
    }
    default:
      return nullptr;
  }
}

KVAPI BOOL DeleteObject(HGDIOBJ obj) {
  uint32_t h = HandleValue(obj);
  auto o = Lookup(h);
  if (!o || o->kind == Kind::DC) return FALSE;
  if (o->stock) return TRUE;
  o.reset();
  return RemoveIfUnused(h) ? TRUE : FALSE;
}

KVAPI int GetObject(HGDIOBJ obj, int size, void* buffer) {
  auto o = Lookup(HandleValue(obj));
  if (!o || size < 0) return 0;
  // A null buffer asks for the size needed; otherwise at most size bytes are copied and the count
  // returned.
  auto copy = [&](const void* data, int bytes) {
    if (!buffer) return bytes;
    int n = std::min(size, bytes);
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
  };
  switch (o->kind) {
    case Kind::Pen:
      return copy(&std::static_pointer_cast<PenObject>(o)->pen, sizeof(LOGPEN));
    case Kind::Brush:
      return copy(&std::static_pointer_cast<BrushObject>(o)->brush, sizeof(LOGBRUSH));
    case Kind::Font:
      return copy(&std::static_pointer_cast<FontObject>(o)->font, sizeof(LOGFONT));
    case Kind::Bitmap: {
      auto bm = std::static_pointer_cast<BitmapObject>(o);
      BITMAP b{};
      b.bmWidth = bm->surface->Width();
      b.bmHeight = bm->surface->Height();
      // Rows are rounded up to 16 bits: 17 pixels at 1 bit give 32 / 16 * 2 = 4 bytes.
      b.bmWidthBytes = ((b.bmWidth * bm->bitsPixel + 15) / 16) * 2;
      b.bmPlanes = 1;
      b.bmBitsPixel = static_cast<BYTE>(bm->bitsPixel);
      return copy(&b, sizeof(BITMAP));
    }
    case Kind::Palette: {
      WORD n = static_cast<WORD>(std::static_pointer_cast<PaletteObject>(o)->entries.size());
      return copy(&n, sizeof(WORD));
    }
    default:
      return 0;
  }
}

KVAPI BOOL UnrealizeObject(HGDIOBJ obj) {
  auto o = Lookup(HandleValue(obj));
  if (!o) return FALSE;
  if (o->kind == Kind::Brush) return TRUE;
  if (o->kind == Kind::Palette) {
    // DeviceColor then stops using the map and matches colours by distance.
    if (!o->stock) std::static_pointer_cast<PaletteObject>(o)->mapped = false;
    return TRUE;
  }
  return FALSE;
}

// --- Attributes ------------------------------------------------------------------------------

KVAPI COLORREF SetTextColor(HDC hdc, COLORREF c) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.textColor, c);
}
KVAPI COLORREF GetTextColor(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->state.textColor : CLR_INVALID;
}
KVAPI COLORREF SetBkColor(HDC hdc, COLORREF c) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.bkColor, c);
}
KVAPI COLORREF GetBkColor(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->state.bkColor : CLR_INVALID;
}

namespace {
// Shared setter for the int modes. It returns the previous value, or 0 for an unknown DC or a
// value outside lo..hi, in which case nothing changes.
int SetMode(HDC hdc, int DCState::*field, int value, int lo, int hi) {
  auto dc = LookupDC(hdc);
  if (!dc || value < lo || value > hi) return 0;
  return std::exchange(dc->state.*field, value);
}
int GetMode(HDC hdc, int DCState::*field) {
  auto dc = LookupDC(hdc);
  return dc ? dc->state.*field : 0;
}
}  // namespace

KVAPI int SetBkMode(HDC hdc, int mode) { return SetMode(hdc, &DCState::bkMode, mode, TRANSPARENT, OPAQUE); }
KVAPI int GetBkMode(HDC hdc) { return GetMode(hdc, &DCState::bkMode); }
KVAPI int SetROP2(HDC hdc, int mode) { return SetMode(hdc, &DCState::rop2, mode, R2_BLACK, R2_WHITE); }
KVAPI int GetROP2(HDC hdc) { return GetMode(hdc, &DCState::rop2); }
KVAPI int SetStretchBltMode(HDC hdc, int mode) {
  return SetMode(hdc, &DCState::stretchMode, mode, BLACKONWHITE, 4 /* HALFTONE, drawn as COLORONCOLOR */);
}
KVAPI int GetStretchBltMode(HDC hdc) { return GetMode(hdc, &DCState::stretchMode); }
KVAPI int SetPolyFillMode(HDC hdc, int mode) { return SetMode(hdc, &DCState::polyFillMode, mode, ALTERNATE, WINDING); }
KVAPI int GetPolyFillMode(HDC hdc) { return GetMode(hdc, &DCState::polyFillMode); }

KVAPI UINT SetTextAlign(HDC hdc, UINT align) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  return std::exchange(dc->state.textAlign, align);
}
KVAPI UINT GetTextAlign(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->state.textAlign : 0;
}

KVAPI BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.brushOrg;
  dc->state.brushOrg = POINT{x, y};
  return TRUE;
}
KVAPI DWORD SetBrushOrg(HDC hdc, int x, int y) {
  POINT old{0, 0};
  if (!SetBrushOrgEx(hdc, x, y, &old)) return 0;
  // Packs the low 16 bits of x and y, so (8, -1) becomes 0xFFFF0008.
  return static_cast<DWORD>(MAKELONG(old.x, old.y));
}
KVAPI BOOL GetBrushOrgEx(HDC hdc, POINT* org) {
  auto dc = LookupDC(hdc);
  if (!dc || !org) return FALSE;
  *org = dc->state.brushOrg;
  return TRUE;
}
KVAPI DWORD GetBrushOrg(HDC hdc) {
  POINT p{0, 0};
  if (!GetBrushOrgEx(hdc, &p)) return 0;
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

namespace kv::gdi::hooks {
size_t LiveObjectCount() {
  size_t n = 0;
  // Handles are probed one by one; DCs count too, stock objects do not.
  for (uint32_t h = 1; h <= 0xFFFF; ++h)
    if (auto o = Lookup(h); o && !o->stock) ++n;
  return n;
}
}  // namespace kv::gdi::hooks
