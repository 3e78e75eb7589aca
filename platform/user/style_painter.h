// The classic look: 3D bevels, buttons, check marks, arrows, caption parts and window frames in
// the grey scheme of GetSysColor. Every control and the non-client code draw their look through
// these, so a control's own file says what it does, not how a bevel is drawn.
#pragma once

#include "platform/user/user.h"

namespace kv::user::style {

// Sizes of the look.
constexpr int kBevel = 2;          // raised button bevel (outer and inner line)
constexpr int kCheckBoxSize = 13;  // check box and radio button squares
constexpr int kArrowMin = 3;       // smallest arrow glyph height

enum class Arrow { Up, Down, Left, Right };
enum class CaptionButton { Minimize, Maximize, Restore };

// Fills with the button face colour.
void FillFace(HDC hdc, const RECT& r);
// A solid one-pixel line inside r's edges in a system colour.
void HLine(HDC hdc, int x0, int x1, int y, int colorIndex);
void VLine(HDC hdc, int x, int y0, int y1, int colorIndex);
// A one-pixel frame in a system colour.
void Frame(HDC hdc, const RECT& r, int colorIndex);
// A bevel `depth` pixels deep: raised (highlight top-left, shadow bottom-right) or sunken. Returns
// the rectangle inside it.
RECT Bevel(HDC hdc, const RECT& r, bool raised, int depth = kBevel);
// A push button: black outline with its corner pixels left out, a raised bevel or, pressed, a
// shadow line, and the face. A default button gets a second black line. Returns the face
// rectangle (where the caption goes; shifted one pixel right and down when pressed).
RECT PushButton(HDC hdc, const RECT& r, bool pressed, bool isDefault);
// Check box (square with a cross when checked; `grayed` draws the indeterminate state) and
// radio button (circle with a dot), in a kCheckBoxSize square at the left of r, centred
// vertically; returns the square.
RECT CheckBox(HDC hdc, const RECT& r, bool checked, bool grayed, bool pushed);
RECT RadioButton(HDC hdc, const RECT& r, bool checked, bool pushed);
// A filled arrow glyph centred in r, in a system colour.
void ArrowGlyph(HDC hdc, const RECT& r, Arrow dir, int colorIndex);
// A scroll bar arrow button (raised, or flat and shifted when pressed) and a thumb.
void ScrollArrow(HDC hdc, const RECT& r, Arrow dir, bool pressed, bool enabled);
void ScrollThumb(HDC hdc, const RECT& r);
// A group box frame: a grey line with the caption gap [gapLeft, gapRight) in its top edge.
void GroupFrame(HDC hdc, const RECT& r, int gapLeft, int gapRight);
// The focus rectangle (dotted, drawn by inverting, so a second call removes it).
void FocusRect(HDC hdc, const RECT& r);

// Non-client parts (window coordinates of a window DC).
// The frame of a window with these styles over its whole rectangle; returns what is inside it.
RECT WindowFrame(HDC hdc, const RECT& window, DWORD style, DWORD exStyle, bool active);
// The caption band: background in the active or inactive caption colour and the text centred.
void Caption(HDC hdc, const RECT& r, const char* text, bool active);
// The system menu box at the left of the caption, and the minimise/maximise/restore buttons.
void SysMenuBox(HDC hdc, const RECT& r);
void CaptionButtonBox(HDC hdc, const RECT& r, CaptionButton kind, bool pressed);

}  // namespace kv::user::style
