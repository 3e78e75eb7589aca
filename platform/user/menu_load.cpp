// Menus from templates: LoadMenu (a module's RT_MENU resource) and LoadMenuIndirect. Every read
// is checked against the template's bytes; a malformed template gives NULL and leaves no menu.
#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/kernel/resource.h"
#include "platform/user/menu_internal.h"

namespace kv::user::menu {
namespace {

// Pop-ups of a template nest no deeper than this.
constexpr int kMaxTemplateDepth = 16;
// LoadMenuIndirect has no size: a template is at most one 64 KB segment, as on the platform.
constexpr size_t kMaxIndirectSize = 0xFFFF;

class TemplateReader {
 public:
  explicit TemplateReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  HMENU Read() {
    WORD version = 0, offset = 0;
    if (!U16(&version) || !U16(&offset) || version != 0 || !Skip(offset)) return nullptr;
    HMENU root = NewMenu(false);
    if (!root) return nullptr;
    if (!Level(root, 0)) {
      DestroyMenu(root);
      return nullptr;
    }
    return root;
  }

 private:
  bool U16(WORD* v) {
    if (bytes_.size() - pos_ < 2) return false;
    *v = (WORD)(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool Skip(size_t n) {
    if (bytes_.size() - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  bool Str(std::string* s) {
    const void* end = memchr(bytes_.data() + pos_, 0, bytes_.size() - pos_);
    if (!end) return false;
    size_t len = (size_t)((const uint8_t*)end - (bytes_.data() + pos_));
    s->assign((const char*)bytes_.data() + pos_, len);
    pos_ += len + 1;
    return true;
  }

  bool Level(HMENU menu, int depth) {
    if (depth > kMaxTemplateDepth) return false;
    for (;;) {
      WORD option = 0, id = 0;
      std::string text;
      if (!U16(&option)) return false;
      if (!(option & MF_POPUP) && !U16(&id)) return false;
      if (!Str(&text)) return false;
      // MF_END shares its bit with MF_HILITE; bitmaps and owner-drawn items need run-time data.
      UINT flags = option & ~(MF_END | MF_BITMAP | MF_OWNERDRAW);
      bool ok;
      if (option & MF_POPUP) {
        HMENU sub = NewMenu(true);
        if (!sub) return false;
        if (!Level(sub, depth + 1)) {
          DestroyMenu(sub);
          return false;
        }
        ok = AppendMenu(menu, flags | MF_POPUP, (UINT_PTR)HandleToWord(sub), text.c_str());
        if (!ok) DestroyMenu(sub);
      } else if ((flags & MF_SEPARATOR) || (id == 0 && text.empty())) {
        ok = AppendMenu(menu, MF_SEPARATOR | (flags & (MF_MENUBREAK | MF_MENUBARBREAK)), 0, nullptr);
      } else {
        ok = AppendMenu(menu, flags, id, text.c_str());
      }
      if (!ok) return false;
      if (option & MF_END) return true;
    }
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

HMENU ParseTemplate(std::span<const uint8_t> bytes) { return TemplateReader(bytes).Read(); }

}  // namespace kv::user::menu

using namespace kv::user::menu;

HMENU LoadMenuIndirect(const void* tmpl) {
  if (!tmpl) return nullptr;
  return ParseTemplate(std::span<const uint8_t>((const uint8_t*)tmpl, kMaxIndirectSize));
}

HMENU LoadMenu(HINSTANCE hinst, LPCSTR name) {
  if (!name) return nullptr;
  HRSRC res = FindResource(hinst, name, RT_MENU);
  if (!res) return nullptr;
  DWORD size = SizeofResource(hinst, res);
  HGLOBAL h = LoadResource(hinst, res);
  if (!h) return nullptr;
  const void* p = LockResource(h);
  HMENU menu = p ? ParseTemplate(std::span<const uint8_t>((const uint8_t*)p, size)) : nullptr;
  if (p) GlobalUnlock(h);
  FreeResource(h);
  return menu;
}
