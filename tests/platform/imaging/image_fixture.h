// Fixtures for the imaging tests: a temporary folder, pictures of known pixels, and the peer
// tools (ImageMagick, netpbm, FFmpeg, Ghostscript) run on files in that folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"

namespace kv::test {

// Pixels in red, green, blue order, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint8_t* At(int x, int y) { return rgb.data() + 3 * (static_cast<size_t>(y) * width + x); }
  const uint8_t* At(int x, int y) const { return rgb.data() + 3 * (static_cast<size_t>(y) * width + x); }
};

// 13 x 7 pixels of the eight corners of the colour cube.
inline Picture EightColours() {
  Picture p{13, 7, {}};
  static const uint8_t corners[8][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                        {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.rgb.insert(p.rgb.end(), corners[(x + 3 * y) % 8], corners[(x + 3 * y) % 8] + 3);
  return p;
}

// 13 x 7 pixels of 91 different colours.
inline Picture ManyColours() {
  Picture p{13, 7, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.rgb.insert(p.rgb.end(), {uint8_t(x * 19), uint8_t(y * 37 + 5), uint8_t((x * 7 + y * 29) * 3)});
  return p;
}

// Black and white, 21 x 9.
inline Picture TwoColours() {
  Picture p{21, 9, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint8_t v = ((x / 3 + y) % 3 == 0 || x == y) ? 0 : 255;
      p.rgb.insert(p.rgb.end(), {v, v, v});
    }
  return p;
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "imagingXXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a command line; its standard output, or "" with ok false.
inline std::string Capture(const std::string& command, bool* ok = nullptr) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) {
    if (ok) *ok = false;
    return out;
  }
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int status = pclose(f);
  if (ok) *ok = status == 0;
  return out;
}

inline bool Shell(const std::string& command) {
  bool ok = false;
  Capture("(" + command + ") 2>/dev/null", &ok);
  return ok;
}

inline void WritePpm(const Picture& p, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.width << " " << p.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The picture of a bitmap, through a 24-bit copy.
inline Picture PictureOf(const IMGBITMAP& source) {
  IMGBITMAP b{};
  Picture p;
  if (ImgCopyBitmap(&b, &source) != IMG_SUCCESS || ImgColorResBitmap(&b, 24, 0) != IMG_SUCCESS ||
      ImgAccessBitmap(&b) != IMG_SUCCESS)
    return p;
  p.width = b.Width;
  p.height = b.Height;
  for (int y = 0; y < b.Height; ++y) {
    const uint8_t* row = b.Addr + static_cast<size_t>(b.Height - 1 - y) * b.BytesPerLine;
    for (int x = 0; x < b.Width; ++x) p.rgb.insert(p.rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
  ImgFreeBitmap(&b);
  return p;
}

// A 24-bit bitmap of the picture.
inline IMGBITMAP BitmapOf(const Picture& p) {
  IMGBITMAP b{};
  ImgInitBitmap(&b, p.width, p.height, 24);
  ImgAllocateBitmap(&b);
  ImgAccessBitmap(&b);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* row = b.Addr + static_cast<size_t>(p.height - 1 - y) * b.BytesPerLine;
    for (int x = 0; x < p.width; ++x) {
      row[3 * x] = p.At(x, y)[2];
      row[3 * x + 1] = p.At(x, y)[1];
      row[3 * x + 2] = p.At(x, y)[0];
    }
  }
  ImgReleaseBitmap(&b);
  return b;
}

// Largest difference of any channel; -1 when the sizes differ.
inline int MaxDifference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return -1;
  int d = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) d = std::max(d, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
  return d;
}

}  // namespace kv::test
