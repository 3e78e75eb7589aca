// Cursors and icons: the stock shapes (IDC_*, IDI_*) and those of a module's resources, as small
// handles; the current cursor, ShowCursor's count, and the presenter's shape.
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/resource.h"
#include "platform/screen/presenter/presenter.h"
#include "platform/user/hooks.h"
#include "platform/user/icon_image.h"
#include "platform/user/wm.h"

namespace kv::user {
namespace {

// Hands out cursor and icon handles from one shared table and tracks the current cursor and its
// show count. Loading first searches the table for an equal entry, so the same request yields the
// same handle as long as that entry lives. An entry holds only where its image comes from; pixels
// are decoded when the cursor is shown. SetCursor and ShowCursor change the shared state and then
// pass it to the presenter. Stock entries cannot be destroyed, only those of modules.
struct CursorObject {
  bool icon = false;
  int stockId = 0;  // IDC_* / IDI_* number, 0 for a module's
  HINSTANCE instance = nullptr;
  std::string name;  // a module's resource name ("#n" for numbers)
};

struct Cursors {
  kv::HandleTable<CursorObject> table;
  HCURSOR current = nullptr;
  // The cursor is shown while this is 0 or more, so it starts visible.
  int showCount = 0;
};

// Made on first use and never deleted, so it stays usable while other statics are being destroyed
// at exit.
Cursors& K() {
  static Cursors* c = new Cursors;
  return *c;
}

// Number 5 and the text "#5" give the same key, and so share one handle. The IS_INTRESOURCE test
// must come first, since a number is no pointer to read text from.
std::string Key(LPCSTR name) {
  return IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name);
}

HANDLE Find(bool icon, int stockId, HINSTANCE inst, const std::string& name) {
  HANDLE found = nullptr;
  K().table.ForEach([&](uint32_t h, CursorObject& o) {
    // The walk has no early exit; testing found keeps the first match. Names are compared exactly,
    // including case.
    if (!found && o.icon == icon && o.stockId == stockId && o.instance == inst && o.name == name)
      found = WordToHandle<HANDLE>(h);
  });
  return found;
}

// Equal requests share one entry with no count of loads, so a single destroy ends the handle for
// all who loaded it.
HANDLE Make(bool icon, int stockId, HINSTANCE inst, const std::string& name) {
  if (HANDLE h = Find(icon, stockId, inst, name)) return h;
  auto o = std::make_unique<CursorObject>();
  o->icon = icon;
  o->stockId = stockId;
  o->instance = inst;
  o->name = name;
  return WordToHandle<HANDLE>(K().table.Insert(std::move(o)));
}

bool IsStockCursorId(uintptr_t id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645); }
bool IsStockIconId(uintptr_t id) { return id >= 32512 && id <= 32516; }

HANDLE Load(HINSTANCE inst, LPCSTR name, bool icon) {
  if (!name) return nullptr;
  if (!inst) {
    uintptr_t id = (uintptr_t)name;
    // Without a module only stock numbers are accepted, and the ranges differ: 32640 is a valid
    // cursor but not a valid icon.
    if (!IS_INTRESOURCE(name) || !(icon ? IsStockIconId(id) : IsStockCursorId(id))) return nullptr;
    return Make(icon, (int)id, nullptr, "");
  }
  // A group resource is tried before a single image. Only its presence is checked, so a handle can
  // exist whose image later fails to decode.
  if (!FindResource(inst, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR) &&
      !FindResource(inst, name, icon ? RT_ICON : RT_CURSOR))
    return nullptr;
  return Make(icon, 0, inst, Key(name));
}

}  // namespace

HCURSOR StockCursor(LPCSTR id) { return (HCURSOR)Load(nullptr, id, false); }

HCURSOR CurrentCursor() { return K().current; }
bool CursorShown() { return K().showCount >= 0; }

// Returns 0 alike for an unknown handle, an icon and a module's cursor.
int StockCursorId(HCURSOR hcur) {
  CursorObject* o = K().table.Get(HandleToWord(hcur));
  return o && !o->icon ? o->stockId : 0;
}

bool CursorSourceOf(HANDLE handle, CursorSource* out) {
  CursorObject* o = K().table.Get(HandleToWord(handle));
  if (!o) return false;
  *out = CursorSource{o->icon, o->stockId, o->instance, o->name};
  return true;
}

}  // namespace kv::user

using namespace kv::user;

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) { return (HCURSOR)Load(inst, name, false); }

HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return (HICON)Load(inst, name, true); }

namespace {

// Shows the cursor on the presenter: a stock shape by its id, a module's by its image.
void ShowOnPresenter(HCURSOR cur) {
  if (!kv::screen::PresenterRunning()) return;  // headless: nothing to show
  const bool shown = CursorShown();
  CursorObject* o = cur ? K().table.Get(HandleToWord(cur)) : nullptr;
  if (o && !o->stockId && !o->icon) {
    // The handle's own number serves as the image key, which is how the next call knows that this
    // image is already up.
    const unsigned key = HandleToWord(cur);
    if (kv::screen::PresenterCursor().imageKey == key) {  // already shown: no image to decode again
      kv::screen::SetPresenterImageCursor(key, nullptr, 0, 0, POINT{0, 0}, shown);
      return;
    }
    IconBitmap image;
    if (LoadIconBitmap(o->instance, o->name, true, &image)) {
      // Clear where the mask is set over black; the inverting pixels show black, as SDL cannot invert.
      std::vector<uint32_t> argb(image.color.size());
      for (size_t i = 0; i < argb.size(); ++i) {
        const COLORREF c = image.color[i];
        // A COLORREF keeps red in the low byte, so the channels are swapped: 0x0000FF becomes
        // 0xFFFF0000, opaque red.
        argb[i] = image.mask[i] ? (c ? 0xFF000000u : 0u)
                                : 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      }
      kv::screen::SetPresenterImageCursor(key, argb.data(), image.width, image.height, image.hotSpot, shown);
      return;
    }
  }
  const int id = StockCursorId(cur);
  // Null gives 0 and a stock cursor its own id. Anything else that gets here, such as a module's
  // cursor whose image failed to load, falls back to 32512, the arrow.
  kv::screen::SetPresenterCursor(cur ? (id ? id : 32512) : 0, shown);
}

}  // namespace

HCURSOR SetCursor(HCURSOR cur) {
  HCURSOR old = K().current;
  // An unknown handle counts as null, so the stored cursor is one the table knew at this moment.
  if (cur && !K().table.Get(HandleToWord(cur))) cur = nullptr;
  K().current = cur;
  NotifyCursor(cur);
  ShowOnPresenter(cur);
  return old;
}

HCURSOR GetCursor(void) { return K().current; }

int ShowCursor(BOOL show) {
  // Calls add up: after one extra show the count is 1, and two hides are needed to reach -1 and
  // hide the cursor.
  K().showCount += show ? 1 : -1;
  ShowOnPresenter(K().current);
  return K().showCount;
}

BOOL DestroyCursor(HCURSOR cur) {
  CursorObject* o = K().table.Get(HandleToWord(cur));
  if (!o || o->icon || o->stockId) return FALSE;
  // Cleared before the entry goes, so that GetCursor does not return a handle that is no longer in
  // the table.
  if (K().current == cur) K().current = nullptr;
  K().table.Remove(HandleToWord(cur));
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  CursorObject* o = K().table.Get(HandleToWord(icon));
  if (!o || !o->icon || o->stockId) return FALSE;
  K().table.Remove(HandleToWord(icon));
  return TRUE;
}
