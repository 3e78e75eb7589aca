// The formats the library knows: how each is recognised, what its header says, and who decodes
// and encodes it (ImageMagick with its coder named, or a codec of our own).
#pragma once

#include <string>

#include "platform/imaging/raster.h"

namespace kv::imaging {

enum class Codec { kNone, kMagick, kOwn };

struct Format {
  int code;
  const char* coder;  // ImageMagick's coder name, named explicitly on every call
  Codec load;
  Codec save;
  bool multiImage;  // the decoder is told to read only the first image
};

// The entry of a format code, or nullptr.
const Format* FindFormat(int code);

// What a file's header says. width and height are 0 when only the decoder can tell (the size
// then comes from an ImageMagick ping).
struct Header {
  int format = IMG_FORMAT_UNKNOWN;
  long long width = 0;
  long long height = 0;
  int bpp = 0;
};

// The format of a file's content, or IMG_FORMAT_UNKNOWN; formats without a signature are taken
// from the path's extension.
int Recognise(const Bytes& data, const std::string& path);
// Checks the header of a file of that format: IMG_SUCCESS, or IMG_ERROR_BADDATA,
// IMG_ERROR_SHORTFILE, IMG_ERROR_TOOLARGE.
int ParseHeader(int format, const Bytes& data, Header* out);

}  // namespace kv::imaging
