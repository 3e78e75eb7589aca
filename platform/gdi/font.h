// Realised fonts: FreeType faces from the DejaVu family at the sizes asked, with monochrome
// glyphs and the platform's metrics.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace kv::gdi {

struct Glyph {
  int advance = 0;  // pixels to the next character
  int left = 0;     // bitmap offset from the pen position
  int top = 0;      // rows of the bitmap above the baseline
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;  // width x height, 1 where the glyph is drawn
};

class FontFace {
 public:
  // The face for a LOGFONT whose sizes are in device pixels. Never null: without a font file the
  // face has metrics but draws nothing.
  static std::shared_ptr<FontFace> For(const LOGFONT& lf);

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const TEXTMETRIC& Metrics() const { return tm_; }
  const std::string& Face() const { return faceName_; }
  // Characters are Windows-1252 bytes.
  const Glyph& GlyphFor(uint8_t ch);
  int Width(const char* text, int count);

 private:
  FontFace() = default;
  void Load(const LOGFONT& lf, const std::string& file);

  std::mutex mutex_;
  void* face_ = nullptr;  // FT_Face
  TEXTMETRIC tm_{};
  std::string faceName_;
  std::array<std::optional<Glyph>, 256> glyphs_;
};

// Is this face name, or these pitch and family bits, a fixed-pitch font?
bool IsFixedPitchRequest(const LOGFONT& lf);

}  // namespace kv::gdi
