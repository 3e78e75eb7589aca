/*
 * Builds small test images as global-memory DIBs, reads them back, and logs and answers the calls
 * that script plug-ins make. A test installs a function with SetScript; a plug-in then calls
 * KvFilterScript, which logs the call and passes it to that function. The script and the log are
 * globals of this program, so both outlast a single test unless they are replaced or cleared.
 * MakeDib flips top-down pixels into padded bottom-up rows, and ReadDib and PaddingIntact rely on
 * exactly that layout.
 */
#include "tests/filterhost/zunot_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/kernel/dib.h"
#include "platform/kernel/memory.h"

namespace kv::filtertest {
namespace {

ScriptFunction script;
std::vector<std::string> calls;

// Rounds the row's bytes up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 4 needs
// 12 and stays at 12.
size_t strideOf(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

}  // namespace
}  // namespace kv::filtertest

// The script plug-ins find this in the test program.
extern "C" __attribute__((visibility("default"))) int16_t KvFilterScript(const char* plugin, int16_t selector,
                                                                         FilterRecord* record, intptr_t* data,
                                                                         int16_t* result) {
  using namespace kv::filtertest;
  // Logged before the script is checked, so calls made with no script installed are recorded too.
  calls.push_back(std::string(plugin) + " " + std::to_string(selector));
  if (!script) {
    *result = 0;
    return 0;
  }
  return script(plugin, selector, record, data, result);
}

namespace kv::filtertest {

Pixels Pattern(int width, int height, int seed) {
  Pixels p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i)
      p.bytes[static_cast<size_t>(y) * width * 3 + i] = (y * 37 + i * 11 + seed) & 0xFF;
  return p;
}

Pixels Uniform(int width, int height, uint8_t value) {
  return Pixels{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, value)};
}

HGLOBAL MakeDib(const Pixels& pixels, WORD bitCount) {
  const size_t stride = strideOf(pixels.width);
  // Up to 8 bits a pixel, 1024 more bytes leave room for 256 colour entries of 4 bytes.
  const size_t size = sizeof(BITMAPINFOHEADER) + stride * pixels.height + (bitCount <= 8 ? 1024 : 0);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size));
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(h));
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = pixels.width;
  header->biHeight = pixels.height;
  header->biPlanes = 1;
  header->biBitCount = bitCount;
  header->biSizeImage = static_cast<DWORD>(stride * pixels.height);
  // At other depths the bytes after the header stay zero, as GMEM_ZEROINIT left them.
  if (bitCount == 24) {
    auto* bits = reinterpret_cast<uint8_t*>(header + 1);
    for (int y = 0; y < pixels.height; ++y) {
      // Row 0 of the image goes last in memory: with height 3 it is stored as row 2.
      uint8_t* row = bits + static_cast<size_t>(pixels.height - 1 - y) * stride;
      std::memcpy(row, &pixels.bytes[static_cast<size_t>(y) * pixels.width * 3], static_cast<size_t>(pixels.width) * 3);
      std::memset(row + pixels.width * 3, 0xEE, stride - pixels.width * 3);
    }
  }
  GlobalUnlock(h);
  return h;
}

Pixels ReadDib(HGLOBAL dib) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  Pixels p{header->biWidth, header->biHeight, {}};
  p.bytes.resize(static_cast<size_t>(p.width) * p.height * 3);
  const size_t stride = strideOf(p.width);
  // Pixels start after the header and any colour table, so biClrUsed entries of 4 bytes are
  // skipped.
  const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize + header->biClrUsed * 4;
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.bytes[static_cast<size_t>(y) * p.width * 3], bits + static_cast<size_t>(p.height - 1 - y) * stride,
                static_cast<size_t>(p.width) * 3);
  GlobalUnlock(dib);
  return p;
}

bool PaddingIntact(HGLOBAL dib) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  const size_t stride = strideOf(header->biWidth);
  const auto* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize + header->biClrUsed * 4;
  bool intact = true;
  // Rows are taken in memory order, since the padding is the same in each. A width divisible by 4
  // has none, and the result is then true.
  for (int y = 0; y < header->biHeight; ++y)
    for (size_t i = static_cast<size_t>(header->biWidth) * 3; i < stride; ++i)
      intact = intact && bits[static_cast<size_t>(y) * stride + i] == 0xEE;
  GlobalUnlock(dib);
  return intact;
}

void FreeDib(HGLOBAL dib) {
  if (dib) GlobalFree(dib);
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::Boxes() const {
  std::vector<Box> out;
  const auto& calls = script_.Calls();
  // Clear only moves the start index; the script keeps its earlier calls, and they are skipped
  // here.
  for (size_t i = cleared_; i < calls.size(); ++i) out.push_back(Box{calls[i].text, calls[i].caption, calls[i].style});
  return out;
}

std::vector<std::string> MessageBoxRecorder::Texts() const {
  std::vector<std::string> out;
  for (const Box& b : Boxes()) out.push_back(b.text);
  return out;
}

void SetScript(ScriptFunction f) { script = std::move(f); }
const std::vector<std::string>& Calls() { return calls; }
void ClearCalls() { calls.clear(); }

std::string FixtureFolder() { return KV_EFF_FIXTURES; }

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvfilters-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string must be writable and path_ is set
  // only afterwards.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::AddFixture(const std::string& fixture, const std::string& as) {
  const std::string target = path_ + "/" + (as.empty() ? fixture : as);
  // Throws if the source is missing or the target already exists, so a name can be added only
  // once.
  std::filesystem::copy_file(FixtureFolder() + "/" + fixture, target);
  return target;
}

std::string TempFolder::AddFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string target = path_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(target, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return target;
}

}  // namespace kv::filtertest
