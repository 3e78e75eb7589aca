/*
 * Turns logical font requests into DejaVu faces loaded through FreeType, with Windows-style
 * metrics and one-bit glyphs. FontFace::For reduces a request to a key and returns the cached
 * face, or builds one with Load from a file that was located once per process. GlyphFor rasterises
 * a character on first use and keeps it, and Width adds up the advances. The FreeType library, the
 * face cache and the mutex guarding both live in one shared Engine. Without a usable font file a
 * face still has metrics from built-in numbers, and its glyphs are blank.
 */
#include "platform/gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

extern char** environ;

namespace kv::gdi {
namespace {

// Directories where Debian and other distributions put the DejaVu fonts.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu",
                                 "/usr/share/fonts/dejavu",
                                 "/usr/share/fonts/TTF",
                                 "/usr/share/fonts/truetype",
                                 "/usr/local/share/fonts",
                                 "/usr/share/fonts/dejavu-sans-fonts",
                                 "/usr/share/fonts/dejavu-sans-mono-fonts"};
// fc-match is looked for only here, never through PATH.
const char* const kFcMatch[] = {"/usr/bin/fc-match", "/bin/fc-match", "/usr/local/bin/fc-match"};

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asks fontconfig for the file of a pattern such as "DejaVu Sans:style=Bold".
std::string FcMatch(const std::string& pattern) {
  // The first executable tool decides: its answer is returned even when empty, and later entries
  // are not tried.
  for (const char* tool : kFcMatch) {
    if (access(tool, X_OK) != 0) continue;
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe and its stderr is discarded, so only the file name is
    // read back.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string arg = pattern;
    char format[] = "--format=%{file}";
    // No shell is involved, so a pattern with spaces stays one argument.
    char* argv[] = {const_cast<char*>("fc-match"), format, arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write end before reading, or read() would never report end of
    // file.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
      char buf[512];
      ssize_t n;
      while ((n = read(fds[0], buf, sizeof buf)) > 0 && out.size() < 4096) out.append(buf, static_cast<size_t>(n));
      int status = 0;
      // Reaps the child so that it does not stay a zombie. The status is not looked at; Files
      // checks the returned path instead.
      waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return out;
  }
  return {};
}

struct FontFiles {
  std::string files[2][2][2];  // [mono][bold][italic]
};

// The search runs once, on the first call, and its result is kept for the life of the process, so
// fonts installed later are not noticed. An entry stays empty only if no face could be found for
// it.
const FontFiles& Files() {
  static const FontFiles f = [] {
    FontFiles out;
    const char* names[2][2][2] = {
        {{"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf"}, {"DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf"}},
        {{"DejaVuSansMono.ttf", "DejaVuSansMono-Oblique.ttf"},
         {"DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf"}}};
    const char* patterns[2][2][2] = {
        {{"DejaVu Sans", "DejaVu Sans:style=Oblique"}, {"DejaVu Sans:style=Bold", "DejaVu Sans:style=Bold Oblique"}},
        {{"DejaVu Sans Mono", "DejaVu Sans Mono:style=Oblique"},
         {"DejaVu Sans Mono:style=Bold", "DejaVu Sans Mono:style=Bold Oblique"}}};
    for (int m = 0; m < 2; ++m)
      for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 2; ++i) {
          // The order of kFontDirs is the precedence: the first directory holding the file wins,
          // and fc-match is started only for a style that none of them has.
          for (const char* dir : kFontDirs) {
            std::string path = std::string(dir) + "/" + names[m][b][i];
            if (IsFile(path)) {
              out.files[m][b][i] = path;
              break;
            }
          }
          if (out.files[m][b][i].empty()) {
            std::string path = FcMatch(patterns[m][b][i]);
            // Accept only a DejaVu file that fontconfig names.
            if (path.find("DejaVu") != std::string::npos && IsFile(path)) out.files[m][b][i] = path;
          }
        }
    // Missing styles fall back to the regular face of the family, then to the other family.
    for (int m = 0; m < 2; ++m)
      for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 2; ++i) {
          std::string& f = out.files[m][b][i];
          // Italic is given up before bold. With only DejaVuSans.ttf and DejaVuSans-Bold.ttf
          // present, bold italic uses the bold file and every monospaced style ends at
          // DejaVuSans.ttf.
          if (f.empty()) f = out.files[m][b][0];
          if (f.empty()) f = out.files[m][0][0];
          if (f.empty()) f = out.files[1 - m][0][0];
        }
    return out;
  }();
  return f;
}

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
const uint16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t Unicode(uint8_t c) { return c >= 0x80 && c < 0xA0 ? kCp1252[c - 0x80] : c; }

using Key = std::tuple<int, int, int, int, int, int, std::string>;

// The mutex covers the face cache and also FreeType calls on any face, because the faces share one
// library object.
struct Engine {
  std::mutex mutex;
  FT_Library lib = nullptr;
  std::map<Key, std::shared_ptr<FontFace>> faces;
  Engine() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~Engine() {
    // The cached faces go first, since ~FontFace calls FT_Done_Face and needs the library still
    // open.
    faces.clear();
    if (lib) FT_Done_FreeType(lib);
  }
};

Engine& TheEngine() {
  static Engine e;
  return e;
}

constexpr int kDefaultHeight = 16;

}  // namespace

// Decides by face name, ignoring case, then by the pitch bits. The FF_MODERN family counts only
// when no name is given, so a named font with variable pitch is not made monospaced by its family.
bool IsFixedPitchRequest(const LOGFONT& lf) {
  static const char* const fixed[] = {
      "courier",  "courier new", "fixedsys",         "terminal",     "lucida console",
      "consolas", "monospace",   "dejavu sans mono", "system fixed", "lucida sans typewriter"};
  for (const char* f : fixed)
    if (strncasecmp(lf.lfFaceName, f, LF_FACESIZE) == 0) return true;
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH) return true;
  return lf.lfFaceName[0] == 0 && (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
}

std::shared_ptr<FontFace> FontFace::For(const LOGFONT& lfIn) {
  LOGFONT lf = lfIn;
  // Guarantees a terminator, as the name is read as a C string from here on.
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  bool mono = IsFixedPitchRequest(lf);
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  int height = lf.lfHeight == 0 ? kDefaultHeight : std::clamp(lf.lfHeight, -2048, 2048);
  int width = std::clamp(lf.lfWidth, 0, 2048);
  // Underline takes bit 0, strikeout bit 1 and the character set the bits above: an underlined
  // request with character set 1 gives 1 | 4 = 5.
  Key key{mono,         bold,  italic,
          height,       width, (lf.lfUnderline ? 1 : 0) | (lf.lfStrikeOut ? 2 : 0) | (lf.lfCharSet << 2),
          lf.lfFaceName};
  Engine& e = TheEngine();
  // Held through Load, so two threads asking for the same key cannot build it twice. Load must
  // therefore not lock this mutex itself.
  std::lock_guard lock(e.mutex);
  auto it = e.faces.find(key);
  if (it != e.faces.end()) return it->second;
  std::shared_ptr<FontFace> face(new FontFace());
  // Load receives the adjusted height, which is never zero; it divides by values derived from it.
  lf.lfHeight = height;
  lf.lfWidth = width;
  face->Load(lf, e.lib ? Files().files[mono][bold][italic] : std::string());
  // Reports the name that was asked for, not that of the DejaVu file in use.
  face->faceName_ = lf.lfFaceName[0] ? lf.lfFaceName : (mono ? "Fixedsys" : "System");
  e.faces.emplace(key, face);
  return face;
}

FontFace::~FontFace() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

void FontFace::Load(const LOGFONT& lf, const std::string& file) {
  FT_Face face = nullptr;
  if (!file.empty() && FT_New_Face(TheEngine().lib, file.c_str(), 0, &face) != 0) face = nullptr;
  face_ = face;
  bool mono = IsFixedPitchRequest(lf);

  // Cell height = ascent + descent from the font's Windows metrics; a negative height asks for
  // the character (em) height, a positive one for the cell.
  double upem = 2048, asc = 1901, desc = 483, avg = 1038, maxAdv = 2048;
  if (face) {
    upem = face->units_per_EM ? face->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Falls back to the general ascender and descender when the OS/2 table is missing or holds
    // zero. FreeType's descender is normally negative, hence the sign change.
    asc = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    desc = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
    avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    maxAdv = face->max_advance_width;
  }
  double em;
  int cell;
  // With the built-in numbers (1901 + 483 over 2048), height -16 gives em 16 and a cell of 19,
  // while height 16 gives a cell of 16 and an em of about 13.7.
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;
    cell = std::max(1, static_cast<int>(std::lround(em * (asc + desc) / upem)));
  } else {
    cell = lf.lfHeight;
    em = cell * upem / (asc + desc);
  }
  double emX = em;
  int aveWidth = std::max(1, static_cast<int>(std::lround(avg * em / upem)));
  if (lf.lfWidth > 0) {
    // Stretches only the horizontal size, by the ratio of the requested width to the natural
    // average width.
    emX = em * lf.lfWidth / (avg * em / upem);
    aveWidth = lf.lfWidth;
  }
  // Sizes are in 1/64 units, and at 72 dpi a point equals a pixel. The minimum of 64 is one pixel.
  if (face)
    FT_Set_Char_Size(face, std::max<FT_F26Dot6>(64, std::lround(emX * 64)),
                     std::max<FT_F26Dot6>(64, std::lround(em * 64)), 72, 72);

  tm_.tmHeight = cell;
  // Capped at the cell and with descent as the remainder, so ascent plus descent equals the height
  // despite rounding: height 16 gives 13 and 3.
  tm_.tmAscent = std::min(cell, static_cast<int>(std::lround(em * asc / upem)));
  tm_.tmDescent = cell - tm_.tmAscent;
  tm_.tmInternalLeading = std::max(0, cell - static_cast<int>(std::lround(em)));
  tm_.tmExternalLeading = 0;
  tm_.tmAveCharWidth = aveWidth;
  tm_.tmMaxCharWidth = std::max(aveWidth, static_cast<int>(std::lround(maxAdv * emX / upem)));
  tm_.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm_.tmItalic = lf.lfItalic ? 1 : 0;
  tm_.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm_.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm_.tmFirstChar = 0x20;
  tm_.tmLastChar = 0xFF;
  tm_.tmDefaultChar = 0x1F;
  tm_.tmBreakChar = 0x20;
  // TMPF_FIXED_PITCH has an inverted sense in Windows: when set, it means variable pitch.
  tm_.tmPitchAndFamily =
      static_cast<BYTE>((mono ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (mono ? FF_MODERN : FF_SWISS));
  tm_.tmCharSet = lf.lfCharSet;
  tm_.tmOverhang = 0;
  tm_.tmDigitizedAspectX = 96;
  tm_.tmDigitizedAspectY = 96;
}

const Glyph& FontFace::GlyphFor(uint8_t ch) {
  // Lock order is the face first, then the engine. For takes the engine lock and never calls
  // GlyphFor, which keeps the order from reversing.
  std::lock_guard lock(mutex_);
  std::optional<Glyph>& slot = glyphs_[ch];
  if (slot) return *slot;
  Glyph g;
  // Kept when the character cannot be loaded: the result is an empty bitmap of average width,
  // cached like any other.
  g.advance = tm_.tmAveCharWidth;
  auto* face = static_cast<FT_Face>(face_);
  std::lock_guard engineLock(TheEngine().mutex);
  if (face && FT_Load_Char(face, Unicode(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
    FT_GlyphSlot gs = face->glyph;
    // Rounds 1/64 pixels to the nearest whole: 480 (7.5 pixels) becomes 8.
    g.advance = static_cast<int>((gs->advance.x + 32) >> 6);
    const FT_Bitmap& bm = gs->bitmap;
    g.left = gs->bitmap_left;
    g.top = gs->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      // `pitch` is the byte distance between rows, which may include padding, so it cannot be
      // derived from the width.
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Mono bitmaps pack eight pixels per byte, leftmost in the high bit: x = 10 reads byte 1
        // shifted right by 5. `g.bits` holds one byte per pixel without padding.
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128;
        g.bits[static_cast<size_t>(y) * g.width + x] = on ? 1 : 0;
      }
    }
  }
  slot = std::move(g);
  return *slot;
}

int FontFace::Width(const char* text, int count) {
  int w = 0;
  // The cast keeps bytes from 0x80 up from turning negative where char is signed.
  for (int i = 0; i < count; ++i) w += GlyphFor(static_cast<uint8_t>(text[i])).advance;
  return w;
}

}  // namespace kv::gdi
