// DrawText: formatted text in a rectangle (lines, word breaks, tabs, alignment and the '&' prefix).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/text.h"

using namespace kv::gdi;

namespace {

struct Line {
  std::string text;    // as drawn: prefixes taken out, tabs expanded
  int underline = -1;  // the character after a single '&'
  int width = 0;       // device pixels
};

// Takes out '&' prefixes: "&&" shows one '&', "&x" underlines x.
void StripPrefix(std::string& s, int& underline) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      // `out.size()` is the index this character is about to take in the stripped text: "Save &&
      // E&xit" becomes "Save & Exit" with underline 8. With several single marks the last one
      // wins.
      if (s[i] != '&') underline = static_cast<int>(out.size());
    } else if (s[i] == '&') {
      continue;
    }
    out.push_back(s[i]);
  }
  s.swap(out);
}

// Tab stops are pixel positions counted from the start of the string, reached with whole spaces
// that may overshoot. With tabWidth 64, x at 70 and spaces 10 wide, the next stop is 128 and six
// spaces take x to 130. `tabWidth` is a divisor and must not be zero.
std::string ExpandTabs(const std::string& s, FontFace& face, int tabWidth) {
  std::string out;
  int x = 0;
  for (char c : s) {
    if (c == '\t') {
      int next = (x / tabWidth + 1) * tabWidth;
      // The floor of 1 makes the loop end even if the space glyph has no advance.
      int space = std::max(1, face.GlyphFor(' ').advance);
      while (x < next) {
        out.push_back(' ');
        x += space;
      }
    } else {
      out.push_back(c);
      x += face.GlyphFor(static_cast<uint8_t>(c)).advance;
    }
  }
  return out;
}

// Splits text into lines no wider than `limit` at spaces (a longer word keeps a line of its own).
void BreakWords(const std::string& para, FontFace& face, int limit, std::vector<std::string>& out) {
  size_t pos = 0;
  while (pos <= para.size()) {
    size_t lineStart = pos;
    size_t lastBreak = std::string::npos;
    int w = 0;
    size_t i = pos;
    for (; i < para.size(); ++i) {
      w += face.GlyphFor(static_cast<uint8_t>(para[i])).advance;
      if (para[i] == ' ') lastBreak = i;
      // Requiring `i > lineStart` puts at least one character on a line, so the scan advances even
      // when `limit` is zero or negative.
      if (w > limit && i > lineStart) {
        // Without a space to go back to, the cut falls just before the character that overflowed.
        // With a limit of 50 and glyphs 10 wide, "one two three" overflows at the 'w' and is cut
        // after "one".
        if (lastBreak != std::string::npos && lastBreak > lineStart) i = lastBreak;
        break;
      }
    }
    // An empty paragraph also ends up here and yields one empty line, so blank lines keep their
    // height.
    if (i >= para.size()) {
      out.push_back(para.substr(lineStart));
      return;
    }
    std::string piece = para.substr(lineStart, i - lineStart);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    out.push_back(piece);
    pos = i;
    while (pos < para.size() && para[pos] == ' ') ++pos;
    if (pos >= para.size()) return;
  }
}

}  // namespace

KVAPI int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  auto dc = LookupDC(hdc);
  if (!dc || !text || !rect) return 0;
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  // Recorded before the DT_CALCRECT exit, so measuring calls are recorded too, with the rectangle
  // as the caller passed it.
  if (Recording(*dc)) {
    kv::screen::DrawRecord r;
    r.call = kv::screen::DrawCall::DrawText;
    r.text.assign(text, n);
    r.pos = POINT{rect->left, rect->top};
    r.rect = *rect;
    r.flags = format;
    Record(*dc, HandleValue(hdc), std::move(r));
  }
  std::shared_ptr<FontFace> face = FontFor(*dc);
  const TEXTMETRIC& tm = face->Metrics();
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  RECT dr = dc->LpRectToSurface(rect->left, rect->top, rect->right, rect->bottom);
  const int boxWidth = Sat(int64_t{dr.right} - dr.left);

  // Paragraphs, then lines.
  std::string all(text, n);
  std::vector<std::string> paras;
  if (format & DT_SINGLELINE) {
    paras.push_back(all);
  } else {
    size_t start = 0;
    // Running up to `i == all.size()` flushes the last paragraph, which has no terminator. A CR LF
    // pair counts as one break, and text ending in a break gets a final empty paragraph.
    for (size_t i = 0; i <= all.size(); ++i) {
      if (i == all.size() || all[i] == '\n' || all[i] == '\r') {
        paras.push_back(all.substr(start, i - start));
        if (i < all.size() && all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        start = i + 1;
      }
    }
  }
  std::vector<Line> lines;
  for (std::string& p : paras) {
    int underline = -1;
    if (!(format & DT_NOPREFIX)) StripPrefix(p, underline);
    if (format & DT_EXPANDTABS) p = ExpandTabs(p, *face, 8 * std::max(1, tm.tmAveCharWidth));
    std::vector<std::string> pieces;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
      BreakWords(p, *face, boxWidth, pieces);
    else
      pieces.push_back(p);
    int offset = 0;
    for (std::string& piece : pieces) {
      Line l;
      l.text = piece;
      if (underline >= offset && underline < offset + static_cast<int>(piece.size())) l.underline = underline - offset;
      offset += static_cast<int>(piece.size());
      l.width = face->Width(l.text.data(), static_cast<int>(l.text.size()));
      lines.push_back(std::move(l));
    }
  }
  int maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
  const int total = Sat(int64_t{lineHeight} * static_cast<int64_t>(lines.size()));

  // Measuring moves only the right and bottom edges and returns before anything is drawn.
  if (format & DT_CALCRECT) {
    rect->right = Sat(int64_t{rect->left} + dc->ScaleWidthToLogical(maxWidth));
    rect->bottom = Sat(int64_t{rect->top} + dc->ScaleHeightToLogical(total));
    return dc->ScaleHeightToLogical(total);
  }

  int y = dr.top;
  // DT_BOTTOM wins over DT_VCENTER. A 16-pixel line centred in a 100-pixel box starts 42 below its
  // top.
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      y = Sat(int64_t{dr.bottom} - lineHeight);
    else if (format & DT_VCENTER)
      y = Sat(dr.top + (int64_t{dr.bottom} - dr.top - lineHeight) / 2);
  }
  TextRunOptions o;
  o.align = TA_LEFT | TA_TOP;
  o.opaqueCell = dc->state.bkMode == OPAQUE;
  o.clip = (format & DT_NOCLIP) ? nullptr : &dr;
  for (const Line& l : lines) {
    int x = dr.left;
    if (format & DT_CENTER)
      x = Sat(dr.left + (int64_t{boxWidth} - l.width) / 2);
    else if (format & DT_RIGHT)
      x = Sat(int64_t{dr.right} - l.width);
    o.underlineIndex = l.underline;
    DrawTextRun(*dc, x, y, l.text.data(), static_cast<int>(l.text.size()), o);
    y = Sat(int64_t{y} + lineHeight);
  }
  // `y` is now just below the last line, so an aligned single line reports its distance from the
  // box top, 42 + 16 = 58 in the centred case; otherwise the text height is reported.
  int bottom = (format & DT_SINGLELINE) && (format & (DT_BOTTOM | DT_VCENTER)) ? Sat(int64_t{y} - dr.top) : total;
  return dc->ScaleHeightToLogical(bottom);
}
