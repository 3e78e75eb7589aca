/*
 * Keeps GDI objects in one process-wide handle table guarded by a mutex, and builds the stock
 * objects and default colour tables on first use. Insert puts a shared pointer in the table and
 * gives back its handle. Lookup hands out another shared pointer, so an object in use stays alive
 * whatever happens to its handle. RemoveIfUnused relies on this: it drops an entry only when the
 * table holds the last reference. The typed lookups add a check of the kind, and the stock handles
 * come from the same table as those of ordinary objects.
 */
#include "platform/gdi/objects.h"

#include <cstring>
#include <mutex>

#include "platform/kernel/handle_table.h"
#include "platform/screen/screen.h"

namespace kv::gdi {
namespace {

// The table's own reference to an object. DC state and callers of Lookup hold further ones, so a
// use_count of 1 means that nothing outside the table has the object.
struct Slot {
  std::shared_ptr<GdiObject> object;
};

struct Table {
  std::mutex mutex;
  // From 32 up: values below are never GDI handles, so FillRect can take COLOR_* + 1 as a brush.
  HandleTable<Slot> handles{kFirstHandle};
};

Table& Objects() {
  static Table* t = new Table;  // lives to the end of the process: DCs may be freed late
  return *t;
}

// Valid stock indices run from 0 to 16. One that MakeStock has no case for keeps handle 0, which
// Lookup answers with null.
constexpr int kStockCount = 17;

std::shared_ptr<GdiObject> MakeStock(int index) {
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObject>();
    b->brush = LOGBRUSH{style, c, 0};
    return b;
  };
  auto pen = [](UINT style, COLORREF c) {
    auto p = std::make_shared<PenObject>();
    p->pen = LOGPEN{style, POINT{1, 0}, c};
    return p;
  };
  auto font = [](const char* face, int height, int weight, BYTE pitch, BYTE charset) {
    auto f = std::make_shared<FontObject>();
    f->font.lfHeight = height;
    f->font.lfWeight = weight;
    f->font.lfCharSet = charset;
    f->font.lfPitchAndFamily = pitch;
    // Copies at most LF_FACESIZE - 1 characters and relies on font{} having zeroed the array for
    // the terminator.
    std::strncpy(f->font.lfFaceName, face, LF_FACESIZE - 1);
    return f;
  };
  std::shared_ptr<GdiObject> o;
  switch (index) {
    case WHITE_BRUSH:
      o = brush(BS_SOLID, RGB(255, 255, 255));
      break;
    case LTGRAY_BRUSH:
      o = brush(BS_SOLID, RGB(192, 192, 192));
      break;
    case GRAY_BRUSH:
      o = brush(BS_SOLID, RGB(128, 128, 128));
      break;
    case DKGRAY_BRUSH:
      o = brush(BS_SOLID, RGB(64, 64, 64));
      break;
    case BLACK_BRUSH:
      o = brush(BS_SOLID, RGB(0, 0, 0));
      break;
    case NULL_BRUSH:
      o = brush(BS_NULL, 0);
      break;
    case WHITE_PEN:
      o = pen(PS_SOLID, RGB(255, 255, 255));
      break;
    case BLACK_PEN:
      o = pen(PS_SOLID, RGB(0, 0, 0));
      break;
    case NULL_PEN:
      o = pen(PS_NULL, 0);
      break;
    case OEM_FIXED_FONT:
      o = font("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET);
      break;
    case ANSI_FIXED_FONT:
      o = font("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET);
      break;
    case ANSI_VAR_FONT:
      o = font("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET);
      break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
      o = font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET);
      break;
    case SYSTEM_FIXED_FONT:
      o = font("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET);
      break;
    case DEFAULT_PALETTE: {
      auto p = std::make_shared<PaletteObject>();
      const auto& colors = screen::StaticColors();
      for (int i = 0; i < 20; ++i)
        p->entries.push_back(PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0});
      // The 20 static colours sit at both ends of the system palette: logical 0 to 9 map to
      // themselves, 10 to 246 and 19 to 255. With the map filled in here, RealizePalette can
      // return early for this palette.
      for (int i = 0; i < 20; ++i) p->map.push_back(static_cast<uint8_t>(i < 10 ? i : 236 + i));
      p->mapped = true;
      o = p;
      break;
    }
    default:
      return nullptr;
  }
  // The palette calls that change entries refuse an object with this flag, since all users of the
  // stock handle share it.
  o->stock = true;
  return o;
}

struct Stock {
  std::once_flag once;
  std::array<uint32_t, kStockCount> handles{};
  uint32_t defaultBitmap = 0;
};

// Builds everything in one go under call_once, so threads that arrive together wait and then see
// the same handles. Insert takes the table mutex inside, so this must not be called with that
// mutex held.
Stock& Stocks() {
  static Stock s;
  std::call_once(s.once, [] {
    for (int i = 0; i < kStockCount; ++i)
      if (auto o = MakeStock(i)) s.handles[i] = Insert(std::move(o));
    auto bm = std::make_shared<BitmapObject>();
    bm->surface = std::make_shared<screen::Surface>(1, 1, screen::PixelFormat::Mono);
    bm->bitsPixel = 1;
    bm->stock = true;
    s.defaultBitmap = Insert(std::move(bm));
  });
  return s;
}

}  // namespace

uint32_t Insert(std::shared_ptr<GdiObject> object) {
  Table& t = Objects();
  std::lock_guard lock(t.mutex);
  return t.handles.Insert(std::make_unique<Slot>(Slot{std::move(object)}));
}

std::shared_ptr<GdiObject> Lookup(uint32_t handle) {
  // Handles fit in 16 bits; anything wider is rejected before the lock is taken.
  if (handle == 0 || handle > 0xFFFF) return nullptr;
  Table& t = Objects();
  std::lock_guard lock(t.mutex);
  Slot* s = t.handles.Get(handle);
  return s ? s->object : nullptr;
}

bool RemoveIfUnused(uint32_t handle) {
  Table& t = Objects();
  std::unique_ptr<Slot> removed;
  {
    std::lock_guard lock(t.mutex);
    Slot* s = t.handles.Get(handle);
    // The count is read under the mutex that Lookup needs to make a new reference, so a count of 1
    // can't grow before the entry is removed.
    if (!s || s->object.use_count() > 1) return false;
    removed = t.handles.Remove(handle);
  }
  return true;  // the object dies here, outside the lock
}

std::shared_ptr<PenObject> LookupPen(HPEN h) { return LookupAs<PenObject>(HandleValue(h), Kind::Pen); }
std::shared_ptr<BrushObject> LookupBrush(HBRUSH h) { return LookupAs<BrushObject>(HandleValue(h), Kind::Brush); }
std::shared_ptr<FontObject> LookupFont(HFONT h) { return LookupAs<FontObject>(HandleValue(h), Kind::Font); }
std::shared_ptr<BitmapObject> LookupBitmap(HBITMAP h) { return LookupAs<BitmapObject>(HandleValue(h), Kind::Bitmap); }
std::shared_ptr<PaletteObject> LookupPalette(HPALETTE h) {
  return LookupAs<PaletteObject>(HandleValue(h), Kind::Palette);
}
std::shared_ptr<RegionObject> LookupRegion(HRGN h) { return LookupAs<RegionObject>(HandleValue(h), Kind::Region); }

uint32_t StockHandle(int index) {
  if (index < 0 || index >= kStockCount) return 0;
  return Stocks().handles[index];
}

uint32_t DefaultBitmapHandle() { return Stocks().defaultBitmap; }

const std::array<RGBQUAD, 16>& VgaColors() {
  static const std::array<RGBQUAD, 16> colors = [] {
    const BYTE rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::array<RGBQUAD, 16> out{};
    // RGBQUAD stores blue first, so the triple is reversed: dark red {128, 0, 0} becomes {0, 0,
    // 128, 0}.
    for (int i = 0; i < 16; ++i) out[i] = RGBQUAD{rgb[i][2], rgb[i][1], rgb[i][0], 0};
    return out;
  }();
  return colors;
}

const screen::ColorTable& DefaultTable256() {
  static const screen::ColorTable table = [] {
    screen::ColorTable t;
    const auto& s = screen::StaticColors();
    for (int i = 0; i < 10; ++i) t.entries[i] = s[i];
    for (int i = 0; i < 10; ++i) t.entries[246 + i] = s[10 + i];
    // The cube fills 10 to 225, a colour at 10 + 36r + 6g + b with levels 51 apart; pure red (r =
    // 5) lands at 190. The grey ramp takes the 20 entries left before the upper static colours at
    // 246.
    int k = 10;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          t.entries[k++] = RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0};
    for (int i = 0; k < 246; ++i, ++k) {
      // Dividing by 21 keeps the ramp clear of black and white, which the table already has: it
      // runs from 12 (255 / 21) to 242 (20 * 255 / 21).
      BYTE v = static_cast<BYTE>((i + 1) * 255 / 21);
      t.entries[k] = RGBQUAD{v, v, v, 0};
    }
    return t;
  }();
  return table;
}

}  // namespace kv::gdi
