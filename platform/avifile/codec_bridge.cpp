#include "platform/avifile/codec_bridge.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace kv::avi {
namespace {

using DecoderOpen = std::unique_ptr<codec::FrameDecoder> (*)(const BITMAPINFOHEADER*, size_t, bool);
using EncoderOpen = std::unique_ptr<codec::FrameEncoder> (*)(DWORD, const BITMAPINFOHEADER*, size_t, LONG, LONG);
using CompressorList = std::vector<codec::CompressorInfo> (*)();

struct Codec {
  DecoderOpen decoder = nullptr;
  EncoderOpen encoder = nullptr;
  CompressorList compressors = nullptr;
};

// The entries as the C++ ABI names them; a change of their declarations makes the tests fail.
constexpr const char* kDecoderOpen = "_ZN2kv5codec12FrameDecoder4OpenEPK16BITMAPINFOHEADERmb";
constexpr const char* kEncoderOpen = "_ZN2kv5codec12FrameEncoder4OpenEjPK16BITMAPINFOHEADERmii";
constexpr const char* kListCompressors = "_ZN2kv5codec15ListCompressorsEv";

const Codec& codecLayer() {
  static Codec c;
  static std::once_flag once;
  std::call_once(once, [] {
    // The codec library is in the process already (a module linked it), or beside this one in the
    // program directory.
    void* h = dlopen("libkvcodec.so", RTLD_NOW | RTLD_NOLOAD);
    if (!h) {
      Dl_info self{};
      if (!dladdr(reinterpret_cast<void*>(&codecLayer), &self) || !self.dli_fname) return;
      std::string path = self.dli_fname;
      path = path.substr(0, path.find_last_of('/') + 1) + "libkvcodec.so";
      h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!h) return;  // kept loaded for the rest of the process
    c.decoder = reinterpret_cast<DecoderOpen>(dlsym(h, kDecoderOpen));
    c.encoder = reinterpret_cast<EncoderOpen>(dlsym(h, kEncoderOpen));
    c.compressors = reinterpret_cast<CompressorList>(dlsym(h, kListCompressors));
  });
  return c;
}

}  // namespace

std::unique_ptr<codec::FrameDecoder> OpenDecoder(const BITMAPINFOHEADER* in, size_t inSize, bool want24) {
  auto open = codecLayer().decoder;
  return open ? open(in, inSize, want24) : nullptr;
}

std::unique_ptr<codec::FrameEncoder> OpenEncoder(DWORD fccHandler, const BITMAPINFOHEADER* in, size_t inSize,
                                                 LONG quality, LONG keyEvery) {
  auto open = codecLayer().encoder;
  return open ? open(fccHandler, in, inSize, quality, keyEvery) : nullptr;
}

std::vector<codec::CompressorInfo> ListCompressors() {
  auto list = codecLayer().compressors;
  return list ? list() : std::vector<codec::CompressorInfo>{};
}

}  // namespace kv::avi
