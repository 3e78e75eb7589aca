// Helpers of the filter host tests: packed 24-bit DIBs in global memory, a recorder of the message
// boxes shown, and the script that plays the test plug-ins (tests/filterhost/plugins).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filterhost/PIFilter.h"
#include "platform/kernel/windef.h"
#include "platform/testsupport/msgbox_seam.h"

namespace kv::filtertest {

// Pixels of an image, top row first, 3 bytes a pixel, rows unpadded.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
  uint8_t& at(int x, int y, int c) { return bytes[(static_cast<size_t>(y) * width + x) * 3 + c]; }
  uint8_t at(int x, int y, int c) const { return bytes[(static_cast<size_t>(y) * width + x) * 3 + c]; }
  bool operator==(const Pixels&) const = default;
};

// A test image whose every byte differs from its neighbours': byte i of row y is (y * 37 + i * 11 + seed) mod 256.
Pixels Pattern(int width, int height, int seed = 0);
Pixels Uniform(int width, int height, uint8_t value);

// A moveable global block with a BITMAPINFOHEADER and the pixels, bottom-up, rows padded to 4
// bytes; the padding bytes hold 0xEE. Other bit counts get a header only (and enough bytes).
HGLOBAL MakeDib(const Pixels& pixels, WORD bitCount = 24);
Pixels ReadDib(HGLOBAL dib);
// True when every padding byte of the DIB's rows still holds 0xEE.
bool PaddingIntact(HGLOBAL dib);
void FreeDib(HGLOBAL dib);

// Records every message box and answers it with OK, without showing it.
class MessageBoxRecorder {
 public:
  struct Box {
    std::string text;
    std::string caption;
    UINT style;
  };
  MessageBoxRecorder() { script_.AnswerOthers(IDOK_ANSWER); }
  // The boxes since the recorder was made or last cleared.
  std::vector<Box> Boxes() const;
  std::vector<std::string> Texts() const;
  void Clear() { cleared_ = script_.Calls().size(); }

 private:
  static constexpr int IDOK_ANSWER = 1;
  kv::test::MessageBoxScript script_;
  size_t cleared_ = 0;
};

// The script plug-ins call this for every selector: `plugin` is the plug-in's file name. The
// answer goes back to the host as ENTRYPOINT1's return value (98 and 99 make the plug-in throw).
using ScriptFunction = std::function<int16_t(const std::string& plugin, int16_t selector, FilterRecord* record,
                                             intptr_t* data, int16_t* result)>;
void SetScript(ScriptFunction f);
// "alpha.eff 3" for each call since the last ClearCalls.
const std::vector<std::string>& Calls();
void ClearCalls();

// The folder the build puts the test plug-ins in, and the real program directory's plug-ins.
std::string FixtureFolder();

// A fresh folder under the system's temporary folder, removed with its files when it goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  // Copies a test plug-in (by file name) into the folder, optionally under another name.
  std::string AddFixture(const std::string& fixture, const std::string& as = "");
  std::string AddFile(const std::string& name, const std::vector<uint8_t>& bytes);

 private:
  std::string path_;
};

}  // namespace kv::filtertest
