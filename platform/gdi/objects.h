// GDI objects behind handles. Every kind shares one table, so a handle names one object of one
// kind, and a call given a handle of another kind fails as a stale handle does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/screen/surface.h"

namespace kv::gdi {

enum class Kind { DC, Pen, Brush, Font, Bitmap, Palette, Region };

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(Kind::Pen) {}
  LOGPEN pen{};
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(Kind::Brush) {}
  LOGBRUSH brush{};
  std::shared_ptr<screen::Surface> pattern;  // BS_PATTERN: the 8 x 8 pixels, copied
};

class FontFace;
struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  LOGFONT font{};
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(Kind::Bitmap) {}
  std::shared_ptr<screen::Surface> surface;
  int bitsPixel = 1;     // as created: 1, 4, 8, 16, 24 or 32
  uint32_t ownerDC = 0;  // the memory DC it was last selected into
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  std::vector<uint8_t> map;  // logical index -> system index, after RealizePalette on the palette device
  bool mapped = false;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(Kind::Region) {}
  Region region;
};

// An object and the handle it is known by.
template <class T>
struct Ref {
  uint32_t handle = 0;
  std::shared_ptr<T> object;
  T* operator->() const { return object.get(); }
  explicit operator bool() const { return object != nullptr; }
};

// GDI handles start here; smaller values name system colours where FillRect takes a brush.
constexpr uint32_t kFirstHandle = 32;

// Stores an object; returns its handle (0 when the table is full).
uint32_t Insert(std::shared_ptr<GdiObject> object);
// The object of a live handle of any kind, or null.
std::shared_ptr<GdiObject> Lookup(uint32_t handle);
// The object of a live handle of kind T's kind, or null.
template <class T>
std::shared_ptr<T> LookupAs(uint32_t handle, Kind kind) {
  std::shared_ptr<GdiObject> o = Lookup(handle);
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
// Removes an object held by nobody else. Returns false when something still holds it.
bool RemoveIfUnused(uint32_t handle);

template <class H>
uint32_t HandleValue(H h) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h) & 0xFFFFFFFFu);
}
template <class H>
H MakeHandle(uint32_t v) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(v));
}

std::shared_ptr<PenObject> LookupPen(HPEN h);
std::shared_ptr<BrushObject> LookupBrush(HBRUSH h);
std::shared_ptr<FontObject> LookupFont(HFONT h);
std::shared_ptr<BitmapObject> LookupBitmap(HBITMAP h);
std::shared_ptr<PaletteObject> LookupPalette(HPALETTE h);
std::shared_ptr<RegionObject> LookupRegion(HRGN h);

// Stock objects, made on first use. The default bitmap of memory DCs is the stock 1 x 1
// monochrome bitmap.
uint32_t StockHandle(int index);
uint32_t DefaultBitmapHandle();
template <class T>
Ref<T> StockRef(int index, Kind kind) {
  uint32_t h = StockHandle(index);
  return Ref<T>{h, LookupAs<T>(h, kind)};
}

// The 16-colour table of 4-bit bitmaps and DIBs, and the 256-colour table GetDIBits gives for
// 8-bit DIBs of true-colour bitmaps (the static colours around a 6 x 6 x 6 cube and a grey ramp).
const std::array<RGBQUAD, 16>& VgaColors();
const screen::ColorTable& DefaultTable256();

}  // namespace kv::gdi
