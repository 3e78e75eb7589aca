// Dialog templates for a module's resource tables (RT_DIALOG), on kv::res::Builder::Add:
//
//   #include "platform/user/resdialog.h"
//   KV_RESOURCES(dialogs) {
//     kv::res::Dialog d(0, 0, 163, 62, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
//     d.Caption("Range Selection").Font(8, "MS Sans Serif");
//     d.GroupBox("Start", -1, 0, 5, 51, 31);
//     d.EditText(1049, 5, 20, 40, 13, ES_AUTOHSCROLL);
//     d.DefPushButton("OK", IDOK, 21, 45, 50, 14);
//     d.Control("KorvelSlider", "", 1008, 10, 10, 20, 80, WS_VISIBLE | WS_TABSTOP | 0x0002);
//     kv::res::AddDialog(b, 117, d);
//     kv::res::AddDialogInit(b, 110, kv::res::DialogInit().Items(1071, CB_ADDSTRING, {"1", "5", "10", "15"}));
//   }
//
// Geometry is in dialog units. Controls are kept in the order given, which is the order the
// dialog manager creates them in (and the Tab order). Control() takes the style as it stands
// (WS_CHILD is always added; give WS_VISIBLE for a control that shows); the other helpers add
// the resource compiler's defaults for their kind (WS_CHILD | WS_VISIBLE, WS_TABSTOP where the
// kind takes the focus, WS_GROUP for text) to the style bits given.
//
// Serialised layout (little-endian), checked in full by the dialog manager's reader:
//   header   u32 magic "KVDL", u32 style, u32 extended style, u16 item count,
//            i16 x, i16 y, i16 cx, i16 cy, name menu, name class, text caption,
//            and with DS_SETFONT: u16 point size, text face name
//   item     i16 x, i16 y, i16 cx, i16 cy, u16 id, u32 style, u32 extended style,
//            name class (ordinals 0x80..0x85: BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX),
//            name text (an ordinal names an icon resource), u16 size and the creation data
//   name     u8 0 (none), or 1 and u16 ordinal, or 2 and text
//   text     u16 length and the characters (no NUL)
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/resbuild.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace kv::res {

namespace dialogformat {
inline constexpr uint32_t kMagic = 0x4C44564B;  // "KVDL"
inline constexpr uint8_t kNoName = 0;
inline constexpr uint8_t kOrdinal = 1;
inline constexpr uint8_t kText = 2;
inline constexpr uint16_t kButton = 0x80;
inline constexpr uint16_t kEdit = 0x81;
inline constexpr uint16_t kStatic = 0x82;
inline constexpr uint16_t kListBox = 0x83;
inline constexpr uint16_t kScrollBar = 0x84;
inline constexpr uint16_t kComboBox = 0x85;
inline constexpr size_t kMaxText = 0xFFFF;
}  // namespace dialogformat

class Dialog {
 public:
  Dialog(int x, int y, int cx, int cy, DWORD style) : x_(x), y_(y), cx_(cx), cy_(cy), style_(style) {}

  Dialog& Caption(std::string_view text) {
    caption_ = text;
    return *this;
  }
  // The dialog font (DS_SETFONT).
  Dialog& Font(int points, std::string_view face) {
    points_ = points;
    face_ = face;
    style_ |= DS_SETFONT;
    return *this;
  }
  Dialog& Class(std::string_view name) {
    class_ = ResName(std::string(name));
    return *this;
  }
  Dialog& Menu(const ResName& menu) {
    menu_ = menu;
    hasMenu_ = true;
    return *this;
  }
  Dialog& ExStyle(DWORD ex) {
    exStyle_ = ex;
    return *this;
  }

  // Any class by name, with the style as given (plus WS_CHILD).
  Dialog& Control(std::string_view cls, std::string_view text, int id, int x, int y, int cx, int cy, DWORD style,
                  DWORD exStyle = 0, std::vector<uint8_t> data = {}) {
    Item it;
    it.cls = ClassName(cls);
    it.text = ResName(std::string(text));
    it.textIsString = true;
    it.textString = text;
    it.id = id;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.style = style | WS_CHILD;
    it.exStyle = exStyle;
    it.data = std::move(data);
    items_.push_back(std::move(it));
    return *this;
  }

  Dialog& LText(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("STATIC", t, id, x, y, cx, cy, kShown | WS_GROUP | SS_LEFT | s);
  }
  Dialog& CText(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("STATIC", t, id, x, y, cx, cy, kShown | WS_GROUP | SS_CENTER | s);
  }
  Dialog& RText(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("STATIC", t, id, x, y, cx, cy, kShown | WS_GROUP | SS_RIGHT | s);
  }
  Dialog& PushButton(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | WS_TABSTOP | BS_PUSHBUTTON | s);
  }
  Dialog& DefPushButton(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | WS_TABSTOP | BS_DEFPUSHBUTTON | s);
  }
  Dialog& CheckBox(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | WS_TABSTOP | BS_CHECKBOX | s);
  }
  Dialog& AutoCheckBox(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | WS_TABSTOP | BS_AUTOCHECKBOX | s);
  }
  Dialog& RadioButton(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | BS_RADIOBUTTON | s);
  }
  Dialog& AutoRadioButton(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | BS_AUTORADIOBUTTON | s);
  }
  Dialog& GroupBox(std::string_view t, int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("BUTTON", t, id, x, y, cx, cy, kShown | BS_GROUPBOX | s);
  }
  Dialog& EditText(int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("EDIT", "", id, x, y, cx, cy, kShown | WS_TABSTOP | WS_BORDER | ES_LEFT | s);
  }
  Dialog& ListBox(int id, int x, int y, int cx, int cy, DWORD s = 0) {
    return Control("LISTBOX", "", id, x, y, cx, cy, kShown | WS_TABSTOP | WS_BORDER | LBS_NOTIFY | s);
  }
  Dialog& ComboBox(int id, int x, int y, int cx, int cy, DWORD s = CBS_SIMPLE) {
    return Control("COMBOBOX", "", id, x, y, cx, cy, kShown | WS_TABSTOP | s);
  }
  Dialog& ScrollBar(int id, int x, int y, int cx, int cy, DWORD s = SBS_HORZ) {
    return Control("SCROLLBAR", "", id, x, y, cx, cy, kShown | s);
  }
  // An icon static showing icon resource `icon` of the module.
  Dialog& Icon(const ResName& icon, int id, int x, int y, DWORD s = 0) {
    Control("STATIC", "", id, x, y, 0, 0, kShown | SS_ICON | s);
    items_.back().text = icon;
    items_.back().textIsString = !icon.isId;
    items_.back().textString = icon.isId ? std::string() : icon.text;
    return *this;
  }

  std::vector<uint8_t> Serialize() const {
    namespace f = dialogformat;
    Bytes b;
    b.U32(f::kMagic).U32(style_).U32(exStyle_).U16((uint16_t)items_.size());
    b.I16((int16_t)x_).I16((int16_t)y_).I16((int16_t)cx_).I16((int16_t)cy_);
    if (hasMenu_)
      Name(b, menu_);
    else
      b.U8(f::kNoName);
    if (class_.isId && class_.id == 0)
      b.U8(f::kNoName);
    else
      Name(b, class_);
    Text(b, caption_);
    if (style_ & DS_SETFONT) {
      b.U16((uint16_t)points_);
      Text(b, face_);
    }
    for (const Item& it : items_) {
      b.I16((int16_t)it.x).I16((int16_t)it.y).I16((int16_t)it.cx).I16((int16_t)it.cy);
      b.U16((uint16_t)it.id).U32(it.style).U32(it.exStyle);
      Name(b, it.cls);
      if (it.textIsString) {
        b.U8(f::kText);
        Text(b, it.textString);
      } else {
        Name(b, it.text);
      }
      b.U16((uint16_t)it.data.size()).Raw(it.data);
    }
    return b.Take();
  }

 private:
  static constexpr DWORD kShown = WS_VISIBLE;

  struct Item {
    ResName cls;
    ResName text;
    bool textIsString = true;
    std::string textString;
    int id = 0, x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0, exStyle = 0;
    std::vector<uint8_t> data;
  };

  static ResName ClassName(std::string_view cls) {
    namespace f = dialogformat;
    static const std::pair<const char*, uint16_t> kPredefined[] = {
        {"BUTTON", f::kButton},   {"EDIT", f::kEdit},           {"STATIC", f::kStatic},
        {"LISTBOX", f::kListBox}, {"SCROLLBAR", f::kScrollBar}, {"COMBOBOX", f::kComboBox}};
    for (auto& [name, ordinal] : kPredefined) {
      std::string_view n(name);
      bool same = n.size() == cls.size();
      for (size_t i = 0; same && i < n.size(); ++i)
        same = (cls[i] >= 'a' && cls[i] <= 'z' ? cls[i] - 32 : cls[i]) == n[i];
      if (same) return ResName((int)ordinal);
    }
    return ResName(std::string(cls));
  }
  static void Text(Bytes& b, std::string_view s) {
    if (s.size() > dialogformat::kMaxText) s = s.substr(0, dialogformat::kMaxText);
    b.U16((uint16_t)s.size()).Raw(s);
  }
  static void Name(Bytes& b, const ResName& n) {
    if (n.isId) {
      b.U8(dialogformat::kOrdinal).U16(n.id);
    } else {
      b.U8(dialogformat::kText);
      Text(b, n.text);
    }
  }

  int x_, y_, cx_, cy_;
  DWORD style_;
  DWORD exStyle_ = 0;
  std::string caption_;
  int points_ = 0;
  std::string face_;
  ResName class_ = ResName(0);
  ResName menu_;
  bool hasMenu_ = false;
  std::vector<Item> items_;
};

// Adds a dialog template under `name` (RT_DIALOG).
inline void AddDialog(Builder& b, const ResName& name, const Dialog& d) { b.Add(RT_DIALOG, name, d.Serialize()); }

// The class library's dialog initialisation data (RT_DLGINIT, under the dialog's name): messages
// it sends to the dialog's controls when the dialog starts, such as the initial items of a list
// (CB_ADDSTRING, LB_ADDSTRING with their 16-bit numbers).
//   entry  u16 control id, u16 message, u32 length, that many bytes (a string with its NUL)
//   end    u16 0
#ifndef RT_DLGINIT
#define RT_DLGINIT MAKEINTRESOURCE(240)
#endif
class DialogInit {
 public:
  DialogInit& Add(int id, UINT message, std::string_view text) {
    bytes_.U16((uint16_t)id).U16((uint16_t)message).U32((uint32_t)text.size() + 1).Str(text);
    return *this;
  }
  // Each string added to a list or combo box control in turn.
  DialogInit& Items(int id, UINT message, std::initializer_list<std::string_view> items) {
    for (std::string_view s : items) Add(id, message, s);
    return *this;
  }
  std::vector<uint8_t> Serialize() const {
    Bytes b = bytes_;
    b.U16(0);
    return b.Take();
  }

 private:
  Bytes bytes_;
};

inline void AddDialogInit(Builder& b, const ResName& dialog, const DialogInit& init) {
  b.Add(RT_DLGINIT, dialog, init.Serialize());
}

}  // namespace kv::res
