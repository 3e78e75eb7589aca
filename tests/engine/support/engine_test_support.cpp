/*
 * Supplies both sides of a frame comparison. FFmpeg command lines write test clips and decode them
 * to packed bottom-up rows, PadRows brings such rows to the four-byte stride of a DIB, and
 * StreamFrames collects what AVIFile gives for a stream object, so that two byte vectors can be
 * compared directly. A command that does not succeed marks the test as failed, but the helper
 * still goes on and returns. The menu helpers list the plug-in menu by position and find an id by
 * its text.
 */
#include "tests/engine/support/engine_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/CMFrameProcessor.h"
#include "engine/CMVideoStream.h"
#include "platform/avifile/avifile.h"
#include "platform/user/menu.h"

namespace kv::enginetest {

using kv::peer::Quote;

namespace {

// Runs an FFmpeg command line, its errors discarded; fails the test when it does not succeed.
void Must(const std::string& command) { EXPECT_TRUE(kv::peer::RunShell("(" + command + ") 2>/dev/null")) << command; }

}  // namespace

std::string MakeClip(const kv::peer::TempDir& dir, const std::string& name, int width, int height, int fps, int frames,
                     const std::string& pixfmt) {
  const std::string path = dir / name;
  Must("ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
       ":rate=" + std::to_string(fps) + " -frames:v " + std::to_string(frames) + " -c:v rawvideo -pix_fmt " + pixfmt +
       " " + Quote(path));
  return path;
}

Bytes FfmpegFrames(const kv::peer::TempDir& dir, const std::string& path, const std::string& filters) {
  const std::string raw = dir / "frames.raw";
  // vflip is put last, behind a comma when the caller has filters of its own, so that those work
  // on the upright picture and the result alone is turned bottom-up.
  Must("ffmpeg -v error -y -i " + Quote(path) + " -vf " + Quote(filters + (filters.empty() ? "" : ",") + "vflip") +
       " -f rawvideo -pix_fmt bgr24 " + Quote(raw));
  std::ifstream in(raw, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes PadRows(const Bytes& packed, int width) {
  // The stride rounds the row up to a multiple of four: 7 pixels make 21 bytes and a stride of 24,
  // so three zero bytes follow each row; 4 pixels make 12 bytes and need none.
  const size_t row = static_cast<size_t>(width) * 3, stride = (row + 3) / 4 * 4;
  Bytes out;
  for (size_t at = 0; at + row <= packed.size(); at += row) {
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + row));
    out.resize(out.size() + stride - row);
  }
  return out;
}

Bytes StreamFrames(CMStream& stream, int* depth) {
  PAVISTREAM p = nullptr;
  CString name;
  if (stream.GetAVIStream(&p, name) != CLIPERR_OK) return {};
  Bytes out;
  if (depth) {
    LONG size = 0;
    LPBITMAPINFOHEADER own = CMFrameProcessor::GetFrameFormat(p, &size);
    *depth = own ? own->biBitCount : 0;
    CMFrameProcessor::FreeFormat(own);
  }
  BITMAPINFOHEADER wanted{};
  wanted.biSize = sizeof(wanted);
  wanted.biBitCount = 24;
  wanted.biPlanes = 1;
  PGETFRAME pg = AVIStreamGetFrameOpen(p, &wanted);
  for (LONG i = 0; pg && i < AVIStreamLength(p); ++i) {
    auto* lpbi = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(pg, i));
    if (!lpbi) break;
    // In the packed DIB a colour table of four-byte entries stands between the header and the
    // pixels, so its size has to be skipped as well.
    const BYTE* bits = reinterpret_cast<const BYTE*>(lpbi) + lpbi->biSize + CMFrameProcessor::ColorCount(lpbi) * 4;
    out.insert(out.end(), bits, bits + lpbi->biSizeImage);
  }
  if (pg) AVIStreamGetFrameClose(pg);
  p->Release();
  return out;
}

std::vector<std::pair<UINT, std::string>> PlugInMenuItems() {
  HMENU menu = CreatePopupMenu();
  std::vector<std::pair<UINT, std::string>> items;
  if (CMVideoStream::GetPlugInMenu(menu) == CLIPERR_OK) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[128] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.emplace_back(GetMenuItemID(menu, i), text);
    }
  }
  DestroyMenu(menu);
  return items;
}

UINT PlugInMenuId(const std::string& name) {
  for (const auto& [id, text] : PlugInMenuItems())
    if (text == name) return id;
  return 0;
}

}  // namespace kv::enginetest
