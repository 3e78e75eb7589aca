/*
 * Gives the codec tests scratch directories, shell commands, file access, an AVI reader, image
 * comparison and fuzzer seeds. A command that exits nonzero is recorded as a test failure, and the
 * caller still gets a result back. The AVI reader checks the RIFF header, then walks nested chunks
 * and fills the caller's AviVideo on the way. It depends on file order: the stream header selects
 * the stream, its format follows, then the movie data adds frames, and the index marks the key
 * frames last.
 */
#include "tests/platform/codec/peer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace kv::codec::test {

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so the template must be a writable string,
  // and path_ is taken from it only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvcodec-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = tmpl;
}
TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string Quote(const std::filesystem::path& path) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Bytes RunCapture(const std::string& command) {
  Bytes out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  const int status = pclose(p);
  EXPECT_EQ(status, 0) << command;
  return out;
}

bool RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  return status == 0;
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

namespace {

// The top byte is widened first because a value of 128 or more shifted by 24 would overflow int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// The counters are members, not locals of Walk, because stream headers, movie data and index sit
// at different nesting levels and must share them. -1 means no stream yet.
struct Walker {
  const Bytes& file;
  AviVideo& out;
  int videoStream = -1;
  int streamIndex = -1;
  bool inVideo = false;

  // Visits the chunks in [begin, end).
  bool Walk(size_t begin, size_t end, bool inMovie) {
    size_t pos = begin;
    while (pos + 8 <= end) {
      const uint8_t* h = file.data() + pos;
      const uint32_t size = Le32(h + 4);
      // Subtracting cannot wrap, since the loop condition ensures pos + 8 <= end; adding a huge
      // size to pos could.
      if (size > end - pos - 8) return false;
      const size_t body = pos + 8;
      if (std::memcmp(h, "LIST", 4) == 0) {
        if (size < 4) return false;
        const uint8_t* type = file.data() + body;
        if (std::memcmp(type, "strl", 4) == 0) {
          ++streamIndex;
          inVideo = false;
        }
        if (!Walk(body + 4, body + size, inMovie || std::memcmp(type, "movi", 4) == 0)) return false;
      } else if (std::memcmp(h, "strh", 4) == 0 && size >= 4) {
        // Only the first "vids" header is taken. A later one clears inVideo, so its strf cannot
        // replace the format.
        inVideo = std::memcmp(file.data() + body, "vids", 4) == 0 && videoStream < 0;
        if (inVideo) videoStream = streamIndex;
      } else if (std::memcmp(h, "strf", 4) == 0 && inVideo) {
        out.format.assign(file.begin() + body, file.begin() + body + size);
      } else if (inMovie && videoStream >= 0 && (h[2] == 'd') && (h[0] - '0') * 10 + (h[1] - '0') == videoStream) {
        // The id holds the stream number in two decimal digits: "01dc" gives 0 * 10 + 1 = 1. The
        // key flag waits for the index.
        out.frames.push_back({Bytes(file.begin() + body, file.begin() + body + size), false});
      } else if (std::memcmp(h, "idx1", 4) == 0) {
        // Entries are paired with frames by order, not by offset, so entries of other streams must
        // not advance the counter.
        size_t frame = 0;
        for (size_t e = body; e + 16 <= body + size; e += 16) {
          const uint8_t* ent = file.data() + e;
          if (ent[2] != 'd' || (ent[0] - '0') * 10 + (ent[1] - '0') != videoStream) continue;
          if (frame < out.frames.size()) out.frames[frame].key = (Le32(ent + 4) & 0x10) != 0;
          ++frame;
        }
      }
      // Odd-sized chunks are followed by a pad byte that size leaves out: size 5 advances 8 + 5 +
      // 1 = 14 bytes.
      pos = body + size + (size & 1);
    }
    return true;
  }
};

}  // namespace

bool ReadAviVideo(const Bytes& file, AviVideo& out) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "AVI ", 4) != 0)
    return false;
  const size_t end = std::min<size_t>(file.size(), size_t{Le32(file.data() + 4)} + 8);
  Walker w{file, out};
  return w.Walk(12, end, false) && !out.format.empty();
}

Bytes TopDownToDib(const uint8_t* rows, int width, int height, int bytesPerPixel) {
  const size_t row = static_cast<size_t>(width) * bytesPerPixel;
  // Rows are padded to four bytes: 3 pixels of 3 bytes make 9, stored as 12.
  const size_t stride = (row + 3) & ~size_t{3};
  Bytes out(stride * height, 0);
  for (int y = 0; y < height; ++y) std::memcpy(&out[(height - 1 - y) * stride], rows + y * row, row);
  return out;
}

double Psnr(const Bytes& a, const Bytes& b) {
  // 0 dB is also what the largest possible error gives, so a mismatch ranks as the worst result.
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    se += d * d;
  }
  if (se == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 * a.size() / se);
}

void WriteCodecSeed(const std::string& name, const Bytes& format, const Bytes& key, const Bytes& delta) {
  const std::filesystem::path dir = std::filesystem::path(KV_FUZZ_SEED_DIR) / "codec";
  std::filesystem::create_directories(dir);
  // Layout: header, 16-bit little-endian length and bytes of the rest of the format, the same for
  // the key frame, then the delta up to the end. Both lengths must stay below 65536, and format
  // must hold at least a whole header.
  Bytes seed(format.begin(), format.begin() + sizeof(BITMAPINFOHEADER));
  const size_t extra = format.size() - sizeof(BITMAPINFOHEADER);
  seed.push_back(static_cast<uint8_t>(extra));
  seed.push_back(static_cast<uint8_t>(extra >> 8));
  seed.insert(seed.end(), format.begin() + sizeof(BITMAPINFOHEADER), format.end());
  seed.push_back(static_cast<uint8_t>(key.size()));
  seed.push_back(static_cast<uint8_t>(key.size() >> 8));
  seed.insert(seed.end(), key.begin(), key.end());
  seed.insert(seed.end(), delta.begin(), delta.end());
  WriteFile(dir / (name + ".bin"), seed);
}

}  // namespace kv::codec::test
