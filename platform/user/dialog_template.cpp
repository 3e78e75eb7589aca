// Reading a serialised dialog template: each field is taken only when the bytes hold it.
#include "platform/user/dialog_template.h"

#include "platform/user/resdialog.h"

namespace kv::user::dialogs {
namespace {

namespace f = kv::res::dialogformat;

// Reads little-endian fields in order from bytes it does not own, so they must outlive it. The
// first read that does not fit clears ok_ for good; later reads return zero or empty and leave
// pos_ alone, so the parser can read a run of fields and test ok() once.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  bool done() const { return pos_ == b_.size(); }

  uint8_t U8() { return Need(1) ? b_[pos_++] : 0; }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = (uint16_t)(b_[pos_] | (b_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    // The low half has its own statement because the operands of | have no fixed evaluation order.
    uint32_t lo = U16();
    return lo | ((uint32_t)U16() << 16);
  }
  // The cast restores the sign: 0xFFFF becomes -1.
  int I16() { return (int16_t)U16(); }
  std::string Text() {
    uint16_t n = U16();
    if (!Need(n)) return {};
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  std::vector<uint8_t> Data() {
    uint16_t n = U16();
    if (!Need(n)) return {};
    std::vector<uint8_t> v(b_.begin() + pos_, b_.begin() + pos_ + n);
    pos_ += n;
    return v;
  }
  // A name; *present is false for the empty one.
  kv::ResName Name(bool* present) {
    *present = true;
    switch (U8()) {
      case f::kNoName:
        *present = false;
        return kv::ResName();
      case f::kOrdinal:
        return kv::ResName((int)U16());
      case f::kText: {
        kv::ResName n;
        n.isId = false;
        n.text = Text();
        return n;
      }
      default:
        // An unknown tag gives no length to skip by, so nothing after it could be located.
        ok_ = false;
        return kv::ResName();
    }
  }

 private:
  bool Need(size_t n) {
    // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n might overflow.
    if (!ok_ || b_.size() - pos_ < n) ok_ = false;
    return ok_;
  }
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

const char* Predefined(uint16_t ordinal) {
  switch (ordinal) {
    case f::kButton:
      return "BUTTON";
    case f::kEdit:
      return "EDIT";
    case f::kStatic:
      return "STATIC";
    case f::kListBox:
      return "LISTBOX";
    case f::kScrollBar:
      return "SCROLLBAR";
    case f::kComboBox:
      return "COMBOBOX";
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.U32() != f::kMagic) return std::nullopt;
  DialogTemplate t;
  t.style = r.U32();
  t.exStyle = r.U32();
  uint16_t count = r.U16();
  t.x = r.I16();
  t.y = r.I16();
  t.cx = r.I16();
  t.cy = r.I16();
  t.menu = r.Name(&t.hasMenu);
  t.cls = r.Name(&t.hasClass);
  t.caption = r.Text();
  // Without DS_SETFONT these fields are absent, and reading them would shift all that follows.
  if (t.style & DS_SETFONT) {
    t.pointSize = r.U16();
    t.face = r.Text();
  }
  // Each item takes at least 24 bytes: a count beyond what is left is a broken template.
  if (!r.ok() || (size_t)count * 24 > bytes.size()) return std::nullopt;
  // The 24 is 18 bytes of position, size, id and styles, 3 for a class tag with its ordinal or
  // length, 1 for the text tag and 2 for the data length.
  t.items.reserve(count);
  for (uint16_t i = 0; i < count && r.ok(); ++i) {
    ItemTemplate it;
    it.x = r.I16();
    it.y = r.I16();
    it.cx = r.I16();
    it.cy = r.I16();
    it.id = r.U16();
    it.style = r.U32();
    it.exStyle = r.U32();
    bool present = false;
    it.cls = r.Name(&present);
    if (!present) return std::nullopt;
    if (it.cls.isId) {
      if (const char* name = Predefined(it.cls.id)) {
        it.cls.isId = false;
        it.cls.text = name;
      }
    }
    it.text = r.Name(&present);
    if (!present) {
      it.text.isId = false;
      it.text.text.clear();
    }
    it.data = r.Data();
    t.items.push_back(std::move(it));
  }
  // Leftover bytes refuse the template just as missing ones do; an item part-filled with zeros by
  // a short read is dropped here.
  if (!r.ok() || !r.done()) return std::nullopt;
  return t;
}

}  // namespace kv::user::dialogs
