// Logical palettes and their realisation into the system palette of the 8-bit palette device.
#include <algorithm>

#include "platform/gdi/color.h"
#include "platform/screen/screen.h"

using namespace kv::gdi;

namespace {

constexpr size_t kMaxEntries = 1024;

// Packs as 0xRRGGBB, the form RgbFromQuad is compared with in Realize: (255, 128, 0) gives
// 0xFF8000.
uint32_t EntryRgb(const PALETTEENTRY& e) { return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue; }

// Does the DC draw onto a surface whose colours are the system palette?
bool OnSystemPalette(const DCObject& dc) {
  const kv::screen::Surface* s = dc.Target();
  return dc.paletteDevice && s && s->Format() == kv::screen::PixelFormat::Index8 &&
         s->Table() == kv::screen::GetSystemPalette().table;
}

// Maps every logical entry to a system index, taking free entries for colours the system palette
// lacks. A foreground palette first frees every entry other palettes took. Returns the number of
// system entries whose colour changed.
UINT Realize(PaletteObject& pal, bool background) {
  auto& sys = kv::screen::GetSystemPalette();
  auto& entries = sys.table->entries;
  // Only the marks are cleared; the colours stay in the table. A palette realised again can
  // therefore find its old entries by colour and take them back without counting a change.
  if (!background) sys.used.fill(false);
  auto takenOrStatic = [&](int i) { return kv::screen::IsStaticIndex(i) || sys.used[i]; };
  auto same = [&](int i, uint32_t rgb) { return kv::screen::RgbFromQuad(entries[i]) == rgb; };
  UINT changed = 0;
  // Sized to the entries on each call, so a map left from before SetPaletteEntries or
  // ResizePalette is replaced as a whole.
  pal.map.assign(pal.entries.size(), 0);
  for (size_t k = 0; k < pal.entries.size(); ++k) {
    const PALETTEENTRY& e = pal.entries[k];
    if (e.peFlags & PC_EXPLICIT) {
      // An explicit entry names a system index instead of a colour. The cast keeps the low byte,
      // so peRed alone decides: peRed = 12 maps to system index 12, and no system entry is taken
      // or changed.
      pal.map[k] = static_cast<uint8_t>(e.peRed | (e.peGreen << 8));
      continue;
    }
    uint32_t rgb = EntryRgb(e);
    int found = -1;
    // Ordinary entries share a static or taken entry of the same colour, so two equal logical
    // colours use one system entry. PC_NOCOLLAPSE and PC_RESERVED entries skip this and look for a
    // free entry of their own.
    if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)))
      for (int i = 0; i < 256 && found < 0; ++i)
        if (takenOrStatic(i) && same(i, rgb)) found = i;
    if (found < 0)  // a free entry that already shows the colour, then any free entry
      for (int i = 0; i < 256 && found < 0; ++i)
        if (!takenOrStatic(i) && same(i, rgb)) found = i;
    if (found < 0)
      for (int i = 0; i < 256 && found < 0; ++i)
        if (!takenOrStatic(i)) found = i;
    // Marks the entry before the next logical colour is handled, so that one can share it but not
    // overwrite it. The colour is written, and counted, only where it differs from what the entry
    // shows.
    if (found >= 0 && !takenOrStatic(found)) {
      sys.used[found] = true;
      if (!same(found, rgb)) {
        entries[found] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        ++changed;
      }
    }
    if (found < 0) {  // the system palette is full: the nearest colour it has
      int64_t best = INT64_MAX;
      for (int i = 0; i < 256; ++i) {
        if (!takenOrStatic(i)) continue;
        int dr = entries[i].rgbRed - e.peRed, dg = entries[i].rgbGreen - e.peGreen, db = entries[i].rgbBlue - e.peBlue;
        // Squared distance in RGB. The strict comparison below keeps the lowest index on a tie:
        // against (100, 100, 100), entries (100, 100, 103) and (103, 100, 100) both give 9 and the
        // first one met wins. The static entries are candidates, so something is always found.
        int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
        if (d < best) {
          best = d;
          found = i;
        }
      }
    }
    pal.map[k] = static_cast<uint8_t>(found);
  }
  pal.mapped = true;
  return changed;
}

}  // namespace

KVAPI HPALETTE CreatePalette(const LOGPALETTE* lp) {
  // Accepts 1 to 1024 entries. The result has no map yet; RealizePalette makes it once the palette
  // is selected into a DC on the palette device.
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0 || lp->palNumEntries > kMaxEntries) return nullptr;
  auto p = std::make_shared<PaletteObject>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return MakeHandle<HPALETTE>(Insert(std::move(p)));
}

// Only records the choice; no colour changes until RealizePalette reads the palette and the
// background flag from the DC. The Ref holds a shared pointer, so RemoveIfUnused refuses the
// palette while it is selected.
KVAPI HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL forceBackground) {
  auto dc = LookupDC(hdc);
  auto pal = LookupPalette(hpal);
  if (!dc || !pal) return nullptr;
  uint32_t old = dc->state.palette.handle;
  dc->state.palette = Ref<PaletteObject>{HandleValue(hpal), pal};
  dc->state.paletteBackground = forceBackground != FALSE;
  return MakeHandle<HPALETTE>(old);
}

KVAPI UINT RealizePalette(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc || !dc->state.palette) return 0;
  PaletteObject& pal = *dc->state.palette.object;
  if (!OnSystemPalette(*dc)) return 0;
  if (pal.stock) return 0;  // the static colours are always there
  UINT changed = Realize(pal, dc->state.paletteBackground);
  // Pixels store indices, so a changed table entry recolours them wherever they are on the screen,
  // not just in this DC's area.
  if (changed) kv::screen::GetSurface()->MarkDirty(RECT{0, 0, kv::screen::Width(), kv::screen::Height()});
  return changed;
}

// A null buffer asks for the number of entries. Otherwise the count is cut at the end: from a
// palette of 16, start 10 and count 20 copy 6.
KVAPI UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY* out) {
  auto pal = LookupPalette(hpal);
  if (!pal) return 0;
  if (!out) return static_cast<UINT>(pal->entries.size());
  if (start >= pal->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(pal->entries.size()) - start);
  std::copy_n(pal->entries.begin() + start, n, out);
  return n;
}

KVAPI UINT SetPaletteEntries(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* in) {
  auto pal = LookupPalette(hpal);
  if (!pal || pal->stock || !in || start >= pal->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(pal->entries.size()) - start);
  std::copy_n(in, n, pal->entries.begin() + start);
  // The old map stays in place, but with the flag down AnimatePalette no longer writes through it
  // to the system palette.
  pal->mapped = false;  // takes effect at the next RealizePalette
  return n;
}

// Changes PC_RESERVED entries in the palette and, where the palette is realised on the palette
// device, in the system palette at once.
KVAPI BOOL AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* in) {
  auto pal = LookupPalette(hpal);
  if (!pal || pal->stock || !in) return FALSE;
  auto& sys = kv::screen::GetSystemPalette();
  bool live = kv::screen::IsPaletteDevice() && pal->mapped;
  for (UINT i = 0; i < count && start + i < pal->entries.size(); ++i) {
    PALETTEENTRY& e = pal->entries[start + i];
    // Entries without PC_RESERVED are passed over but still use up a place in the input, so in[i]
    // always belongs to entry start + i. The flags of a changed entry are kept.
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = in[i].peRed;
    e.peGreen = in[i].peGreen;
    e.peBlue = in[i].peBlue;
    if (live && start + i < pal->map.size()) {
      int s = pal->map[start + i];
      // A static system colour is left alone even if the logical entry maps to it, since other
      // drawing counts on it.
      if (!kv::screen::IsStaticIndex(s)) sys.table->entries[s] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
  }
  if (live) kv::screen::GetSurface()->MarkDirty(RECT{0, 0, kv::screen::Width(), kv::screen::Height()});
  return TRUE;
}

KVAPI BOOL ResizePalette(HPALETTE hpal, UINT count) {
  auto pal = LookupPalette(hpal);
  if (!pal || pal->stock || count == 0 || count > kMaxEntries) return FALSE;
  // Growing adds black entries without flags and shrinking drops those at the end. The map no
  // longer fits either way, so the palette has to be realised again.
  pal->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  pal->mapped = false;
  return TRUE;
}

KVAPI UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out) {
  auto dc = LookupDC(hdc);
  if (!dc || !dc->paletteDevice) return 0;
  if (!out) return 256;
  if (start >= 256) return 0;
  const auto& entries = kv::screen::GetSystemPalette().table->entries;
  UINT n = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < n; ++i) {
    const RGBQUAD& q = entries[start + i];
    out[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return n;
}

KVAPI UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF color) {
  auto pal = LookupPalette(hpal);
  if (!pal || pal->entries.empty()) return CLR_INVALID;
  // The mask drops the top byte of the COLORREF, which can carry a palette flag and is not part of
  // the colour.
  return static_cast<UINT>(NearestIndex(pal->entries, kv::screen::RgbFromColorRef(color & 0x00FFFFFF)));
}

KVAPI COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  auto dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  kv::screen::Surface* s = dc->Target();
  if (!s) return CLR_INVALID;
  // Goes to the surface's pixel value and back to RGB, so the answer is what a pixel drawn in this
  // colour would show.
  return kv::screen::ColorRefFromRgb(s->ToRgb(DeviceColor(*dc, *s, color)));
}
