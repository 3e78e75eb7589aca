// Negative against ImageMagick's -negate: ImageMagick makes the image, inverts it, and reads back
// what the plug-in made of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filterhost/zunot.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/user_seam.h"
#include "tests/filterhost/zunot_support.h"

namespace {

using namespace kv::filtertest;
using Bytes = std::vector<uint8_t>;

// Single quotes keep the shell from splitting or expanding a path; the path itself must hold no
// single quote.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// Success is a zero exit status, so a missing program reads as false too.
bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// Gathers the command's standard output as raw bytes. A pipe that can't be opened gives an empty
// result, and the exit status is dropped, so callers must check for emptiness themselves.
Bytes capture(const std::string& command) {
  Bytes out;
  FILE* f = popen((command + " 2>/dev/null").c_str(), "r");
  if (!f) return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  pclose(f);
  return out;
}

// A file that can't be opened gives no bytes, which packedDib then turns into a null handle.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A BMP file's packed DIB (the file without its 14-byte header) in a global block.
HGLOBAL packedDib(const Bytes& file) {
  if (file.size() <= 14) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(file.size() - 14));
  std::memcpy(GlobalLock(h), file.data() + 14, file.size() - 14);
  GlobalUnlock(h);
  return h;
}

// The reverse of packedDib: puts a 14-byte file header before the block. The three little-endian
// values are the file size, a zero and the offset of the pixels, 14 + 40 = 54, which is right only
// for a 40-byte info header with no colour table.
Bytes bmpFile(HGLOBAL dib) {
  const DWORD size = GlobalSize(dib);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
  const uint32_t total = size + 14, bits = 14 + 40;
  Bytes file = {'B', 'M'};
  for (uint32_t v : {total, 0u, bits})
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  file.insert(file.end(), p, p + size);
  GlobalUnlock(dib);
  return file;
}

TEST(NegativePeer, MatchesImageMagicksNegate) {
  kv::test::MessageLog log;
  kv::test::ScopedWindowManager windows;
  MessageBoxRecorder boxes;
  kv::test::RegisterRecorderClass();
  HWND window = kv::test::CreateRecorder(&log, "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  LPMPITOOL tool = ZUNOTOOL_NEW(window);
  ASSERT_NE(tool, nullptr);

  TempFolder folder;
  const std::string in = folder.Path() + "/rose.bmp", ours = folder.Path() + "/ours.bmp";
  // The built-in 70 x 46 rose, and a width whose rows are padded.
  for (const std::string& source : {std::string("rose:"), std::string("rose: -crop 33x20+5+7 +repage")}) {
    SCOPED_TRACE(source);
    // TrueColor and BMP3 give the 24-bit, 40-byte-header layout that bmpFile relies on.
    ASSERT_TRUE(run("convert " + source + " -type TrueColor BMP3:" + quote(in))) << "ImageMagick's convert is needed";
    HGLOBAL dib = packedDib(readFile(in));
    ASSERT_NE(dib, nullptr);
    ASSERT_TRUE(ZUNOTOOL_SETIMAGE(tool, dib));
    ASSERT_EQ(ZUNOTOOL_NEWPLUGIN(tool, "fxinv.eff"), ZUNOT_RUN_DONE);
    // The plug-in works in place, so the result is read from the handle that went in.
    const Bytes file = bmpFile(dib);
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Both sides are compared as raw RGB rows, so BMP row order and padding play no part.
    const Bytes expected = capture("convert " + quote(in) + " -negate -depth 8 rgb:-");
    const Bytes got = capture("convert " + quote(ours) + " -depth 8 rgb:-");
    // Two failed captures would both be empty and compare equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    GlobalFree(dib);
  }
  ZUNOTOOL_DELETE(tool);
}

}  // namespace
