// Encapsulated PostScript holding the image as one colour image, one point a pixel.
#include <cstdio>
#include <string>

#include "platform/imaging/bytes.h"
#include "platform/imaging/color_res.h"
#include "platform/imaging/own_codecs.h"

namespace kv::imaging {

// Brings the image to 24 bits, then writes a header whose image operator reads hex digits from the
// file itself, the pixels with the top row first, and a trailer. The text gathers in a local
// buffer and reaches the caller only once complete.
int EncodeEps(const Raster& source, Bytes* out) {
  Raster r = ToTrueColor(source);
  char text[512];
  // The matrix [w 0 0 -h 0 h] flips the y axis, since the rows follow top first while PostScript
  // counts upwards.
  std::snprintf(text, sizeof text,
                "%%!PS-Adobe-3.0 EPSF-3.0\n"
                "%%%%BoundingBox: 0 0 %d %d\n"
                "%%%%Pages: 1\n"
                "%%%%EndComments\n"
                "gsave\n"
                "/row %d string def\n"
                "%d %d scale\n"
                "%d %d 8 [%d 0 0 -%d 0 %d] {currentfile row readhexstring pop} false 3 colorimage\n",
                r.width, r.height, r.width * 3, r.width, r.height, r.width, r.height, r.width, r.height, r.height);
  Bytes b;
  PutText(b, text);
  static const char kHex[] = "0123456789abcdef";
  int column = 0;
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* p = r.Top(y);
    for (int x = 0; x < r.width; ++x, p += 3) {
      for (int c : {2, 1, 0}) {  // red, green, blue
        b.push_back(static_cast<uint8_t>(kHex[p[c] >> 4]));
        b.push_back(static_cast<uint8_t>(kHex[p[c] & 15]));
        // 36 bytes make a line of 72 digits; the count runs on across rows because readhexstring
        // skips line breaks.
        if (++column == 36) {
          b.push_back('\n');
          column = 0;
        }
      }
    }
  }
  PutText(b, "\ngrestore\nshowpage\n%%EOF\n");
  *out = std::move(b);
  return IMG_SUCCESS;
}

}  // namespace kv::imaging
