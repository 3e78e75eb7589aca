// Files from outside: every malformed size or field fails with its code and never crashes; the
// odd but valid forms still open. Each fixture is also a seed of the RIFF fuzzer.
#include <gtest/gtest.h>

#include <functional>

#include "platform/avifile/avifile.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/avifile/riff_builder.h"

namespace kv::avitest {
namespace {

constexpr uint32_t kFrameBytes = 24;  // 4 x 2 pixels of 24 bits

// One value fills the whole frame, so a byte read back tells which frame it came from.
Bytes Frame(uint8_t v) { return Bytes(kFrameBytes, v); }

// The parts of a small valid AVI: one 4 x 2 video stream of three frames.
struct AviParts {
  // The defaults build a file that opens; a case changes the fields it tests and leaves the others
  // valid, so that the expected code comes from that change.
  Bytes avih = Avih(1);
  Bytes strh = Strh({});
  Bytes strf = Chunk("strf", Bih({}));
  Bytes strlExtra;
  Bytes hdrlExtra;
  Bytes moviExtra;  // after the frames, inside movi
  std::vector<Bytes> frames = {Frame(1), Frame(2), Frame(3)};
  // Names the frame chunks and their idx1 entries alike, so both stay in step when a case changes
  // it.
  const char* ckid = "00db";
  bool idx1 = true;
  // Gets the parts, so that it can compute offsets from the frames. When set, it wins over idx1.
  std::function<Bytes(const AviParts&)> index;  // replaces the idx1 chunk
  Bytes tail;                                   // after the RIFF chunk
  int64_t riffSize = -1;
};

// Offsets count from the "movi" id, so the first frame is at 4. Three 24-byte frames give 4, 36
// and 68: eight bytes of chunk header plus the data each time.
Bytes Idx1Of(const AviParts& p) {
  Bytes entries;
  uint32_t offset = 4;
  for (const Bytes& f : p.frames) {
    Append(entries, Idx1Entry(p.ckid, 0x10, offset, static_cast<uint32_t>(f.size())));
    // RIFF pads odd chunks to an even length without counting the pad byte in the size. An empty
    // frame still moves the offset by its 8-byte header.
    offset += 8 + static_cast<uint32_t>(f.size() + (f.size() & 1));
  }
  return Chunk("idx1", entries);
}

// Puts the parts together from the inside out, because a list can be wrapped only once its content
// is complete. Frames in moviExtra get no entry from Idx1Of, so cases that add some turn idx1 off
// and make the reader walk the movie data.
Bytes Build(const AviParts& p) {
  Bytes movi = Id("movi");
  for (const Bytes& f : p.frames) Append(movi, Chunk(p.ckid, f));
  Append(movi, p.moviExtra);
  Bytes strl = Cat({Id("strl"), p.strh, p.strf, p.strlExtra});
  Bytes hdrl = Cat({Id("hdrl"), p.avih, Chunk("LIST", strl), p.hdrlExtra});
  // The JUNK chunk sits between the header list and the movie data in each file built here, so
  // even the plain valid case needs a reader that skips it.
  Bytes body = Cat({Id("AVI "), Chunk("LIST", hdrl), Chunk("JUNK", Zeros(6)), Chunk("LIST", movi)});
  if (p.index)
    Append(body, p.index(p));
  else if (p.idx1)
    Append(body, Idx1Of(p));
  return Cat({Chunk("RIFF", body, p.riffSize), p.tail});
}

Bytes Wav(const Bytes& fmt, const Bytes& data, Bytes extra = {}) {
  return List("RIFF", "WAVE", {Chunk("fmt ", fmt), extra, Chunk("data", data)});
}

struct Case {
  const char* name;
  const char* ext;
  std::function<Bytes()> make;
  HRESULT expected;
  // Stays -1 for the failing cases, where the test loop moves on before it compares lengths.
  LONG length = -1;  // frames or samples of stream 0, when it opens
};

// Cuts the end off but leaves the sizes in the headers as they were, so they promise more than the
// file holds. drop must not exceed the size of b, since the unsigned subtraction would wrap.
Bytes Truncate(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

std::vector<Case> Cases() {
  // Turns a change to the parts into a maker for Case. The change is captured by value because the
  // maker runs after Cases has returned.
  auto avi = [](std::function<void(AviParts&)> change) {
    return [change] {
      AviParts p;
      change(p);
      return Build(p);
    };
  };
  auto same = [](AviParts&) {};
  const Bytes pcm = Pcm(1, 8000, 8);
  return {
      // Valid forms, odd ones included.
      {"valid", "avi", avi(same), AVIERR_OK, 3},
      {"no index: the movie data is walked", "avi", avi([](AviParts& p) { p.idx1 = false; }), AVIERR_OK, 3},
      {"absolute index offsets", "avi", avi([](AviParts& p) {
         // Builds the same file without an index first, to learn where the movie data lies. The
         // index comes after that data, so adding it does not move the offsets found.
         p.index = [](const AviParts& q) {
           Bytes head = Build([&] {
             AviParts r = q;
             r.idx1 = false;
             // Must be cleared: Build would otherwise call this function again without end.
             r.index = nullptr;
             return r;
           }());
           size_t movi = 0;
           for (size_t i = 0; i + 4 <= head.size(); ++i)
             if (std::memcmp(&head[i], "movi", 4) == 0) movi = i;
           Bytes entries;
           // A frame chunk takes 8 + 24 = 32 bytes, so the entries point at movi + 4, movi + 36
           // and movi + 68, counted from the start of the file.
           for (size_t f = 0; f < q.frames.size(); ++f)
             Append(entries, Idx1Entry("00db", 0x10, static_cast<uint32_t>(movi + 4 + f * 32), kFrameBytes));
           return Chunk("idx1", entries);
         };
       }),
       AVIERR_OK, 3},
      {"records and junk inside movie data", "avi", avi([](AviParts& p) {
         // Without an index the walk has to find the fourth frame itself, inside the "rec " list.
         // The JUNK before it has an odd size, so its pad byte must be skipped too.
         p.idx1 = false;
         p.moviExtra = Cat({Chunk("JUNK", Zeros(3)), List("LIST", "rec ", {Chunk("00db", Frame(4))})});
       }),
       AVIERR_OK, 4},
      {"unknown header chunks", "avi", avi([](AviParts& p) {
         p.strlExtra = Chunk("strd", Zeros(5));
         p.hdrlExtra = List("LIST", "odml", {Chunk("dmlh", Zeros(248))});
       }),
       AVIERR_OK, 3},
      {"palette missing from an 8-bit format", "avi", avi([](AviParts& p) {
         // Rows of four 8-bit pixels take 4 bytes, so two rows make the 8-byte frames below. The
         // test loop expects the reader to supply the 256 colours that the format leaves out.
         p.strf = Chunk("strf", Bih({.bits = 8}));
         p.frames = {Bytes(8, 0), Bytes(8, 1)};
       }),
       AVIERR_OK, 2},
      {"zero-size frame", "avi", avi([](AviParts& p) { p.frames[1].clear(); }), AVIERR_OK, 3},
      {"empty and long stream names", "avi", avi([](AviParts& p) {
         // 300 characters are more than the 64 that szName has room for, and the file must still
         // open.
         p.strlExtra = Cat({Chunk("strn", {}), Chunk("strn", Bytes(300, 'n'))});
       }),
       AVIERR_OK, 3},
      {"wav with extra chunks", "wav", [=] { return Wav(pcm, Bytes(100, 0x80), Chunk("LIST", Id("INFO"))); }, AVIERR_OK,
       100},
      {"wav with 18-byte format", "wav",
       [] {
         // The two extra bytes are the size field of WAVEFORMATEX, here zero. Two channels of 16
         // bits take 4 bytes a sample, so 40 bytes are 10 samples.
         return Wav(Cat({Pcm(2, 8000, 16), U16(0)}), Bytes(40, 0));
       },
       AVIERR_OK, 10},

      // Cut short.
      {"empty file", "avi", [] { return Bytes{}; }, AVIERR_BADFORMAT},
      {"header only", "avi", [] { return Id("RIFF"); }, AVIERR_BADFORMAT},
      {"truncated", "avi", [=] { return Truncate(avi(same)(), 10); }, AVIERR_FILEREAD},
      {"RIFF size past the file", "avi", avi([](AviParts& p) { p.riffSize = 100000; }), AVIERR_FILEREAD},
      {"wav data past the file", "wav", [=] { return Truncate(Wav(pcm, Bytes(100, 0x80)), 30); }, AVIERR_FILEREAD},

      // Sizes that do not fit their parents.
      {"strf past its list", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({}), 400); }), AVIERR_BADFORMAT},
      {"frame past movie data", "avi", avi([](AviParts& p) {
         // The chunk claims 5000 bytes but holds 24. The index is off so that the walk runs into
         // it.
         p.idx1 = false;
         p.moviExtra = Chunk("00db", Frame(9), 5000);
       }),
       AVIERR_BADFORMAT},
      {"index entry outside movie data", "avi", avi([](AviParts& p) {
         // The first entry is good and the second points far past the 100 bytes of movie data: one
         // bad entry fails the whole file.
         p.index = [](const AviParts& q) {
           return Chunk("idx1", Cat({Idx1Entry("00db", 0x10, 4, kFrameBytes), Idx1Entry("00db", 0x10, 4000, 24)}));
         };
       }),
       AVIERR_BADFORMAT},
      {"index entry size past movie data", "avi", avi([](AviParts& p) {
         p.index = [](const AviParts&) { return Chunk("idx1", Idx1Entry("00db", 0x10, 4, 100000)); };
       }),
       AVIERR_BADFORMAT},
      {"index pointing at nothing", "avi", avi([](AviParts& p) {
         // Offset 9 is inside the movie data but not at a chunk: the first header covers 4 to 11,
         // so 9 falls into its size field.
         p.index = [](const AviParts&) { return Chunk("idx1", Idx1Entry("00db", 0x10, 9, kFrameBytes)); };
       }),
       AVIERR_BADFORMAT},
      {"super index outside the file", "avi", avi([](AviParts& p) {
         p.strlExtra =
             Chunk("indx", Cat({U16(4), Bytes{0, 0}, U32(1), Id("00db"), Zeros(12), U64(1u << 30), U32(100), U32(3)}));
       }),
       AVIERR_BADFORMAT},
      {"super index with more entries than it holds", "avi", avi([](AviParts& p) {
         // Claims 1000 entries and ends before the first, so the count has to be checked against
         // the size of the chunk.
         p.strlExtra = Chunk("indx", Cat({U16(4), Bytes{0, 0}, U32(1000), Id("00db"), Zeros(12)}));
       }),
       AVIERR_BADFORMAT},
      {"standard index entry outside movie data", "avi", avi([](AviParts& p) {
         // Base 0 plus entry offset 3 is a place in the RIFF header, before the movie data, which
         // tests the lower bound.
         p.strlExtra = Chunk("indx", Cat({U16(2), Bytes{0, 1}, U32(1), Id("00db"), U64(0), U32(0), U32(3), U32(24)}));
       }),
       AVIERR_BADFORMAT},

      // Fields out of range.
      {"zero width", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.width = 0})); }), AVIERR_BADFORMAT},
      {"zero height", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.height = 0})); }), AVIERR_BADFORMAT},
      {"huge width", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.width = 100000})); }), AVIERR_BADFORMAT},
      {"huge frame", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.width = 65536, .height = 65536})); }),
       AVIERR_BADFORMAT},
      {"odd depth", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.bits = 7})); }), AVIERR_BADFORMAT},
      {"too many colours", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.bits = 4, .clrUsed = 17})); }),
       AVIERR_BADFORMAT},
      {"header size past the format", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Bih({.size = 200})); }),
       AVIERR_BADFORMAT},
      {"short format", "avi", avi([](AviParts& p) { p.strf = Chunk("strf", Zeros(20)); }), AVIERR_BADFORMAT},
      {"zero rate", "avi", avi([](AviParts& p) { p.strh = Strh({.rate = 0}); }), AVIERR_BADFORMAT},
      {"zero scale", "avi", avi([](AviParts& p) { p.strh = Strh({.scale = 0}); }), AVIERR_BADFORMAT},
      {"huge rate", "avi", avi([](AviParts& p) { p.strh = Strh({.rate = 0xFFFFFFFF}); }), AVIERR_BADFORMAT},
      {"huge sample size", "avi", avi([](AviParts& p) { p.strh = Strh({.sampleSize = 0x7FFFFFFF}); }),
       AVIERR_BADFORMAT},
      {"missing strf", "avi", avi([](AviParts& p) { p.strf = Chunk("JUNK", Zeros(4)); }), AVIERR_BADFORMAT},
      {"missing strh", "avi", avi([](AviParts& p) { p.strh = Chunk("JUNK", Zeros(4)); }), AVIERR_BADFORMAT},
      {"short avih", "avi", avi([](AviParts& p) { p.avih = Chunk("avih", Zeros(20)); }), AVIERR_BADFORMAT},
      {"garbage stream type", "avi", avi([](AviParts& p) { p.strh = Strh({.type = "\x01\x02\x03\x04"}); }),
       AVIERR_BADFORMAT},
      {"garbage chunk id", "avi", avi([](AviParts& p) { p.hdrlExtra = Chunk("\x7f\x00\x01\x02", Zeros(4)); }),
       AVIERR_BADFORMAT},
      {"no header list", "avi", [] { return List("RIFF", "AVI ", {List("LIST", "movi", {Chunk("00db", Frame(1))})}); },
       AVIERR_BADFORMAT},
      {"no movie data", "avi",
       [] {
         return List("RIFF", "AVI ",
                     {List("LIST", "hdrl", {Avih(1), List("LIST", "strl", {Strh({}), Chunk("strf", Bih({}))})})});
       },
       AVIERR_BADFORMAT},
      {"audio without channels", "avi", avi([](AviParts& p) {
         // Rate, sample size and block alignment are usable, and the chunk id is switched to the
         // audio one, which leaves the channel count of 0 as the fault.
         p.strh = Strh({.type = "auds", .scale = 1, .rate = 8000, .sampleSize = 1});
         p.strf = Chunk("strf", Pcm(0, 8000, 8, 1, 1));
         p.ckid = "00wb";
       }),
       AVIERR_BADFORMAT},
      {"wav without block alignment", "wav", [] { return Wav(Pcm(1, 8000, 8, 1, 0), Bytes(10, 0)); }, AVIERR_BADFORMAT},
      {"wav with 12-bit samples", "wav", [] { return Wav(Pcm(1, 8000, 12, 1, 2), Bytes(10, 0)); }, AVIERR_BADFORMAT},
      {"wav with a block that does not match", "wav", [] { return Wav(Pcm(2, 8000, 16, 1, 3), Bytes(12, 0)); },
       AVIERR_BADFORMAT},
      {"wav with zero rate", "wav", [] { return Wav(Pcm(1, 0, 8), Bytes(10, 0)); }, AVIERR_BADFORMAT},
      {"wav without format", "wav", [] { return List("RIFF", "WAVE", {Chunk("data", Bytes(10, 0))}); },
       AVIERR_BADFORMAT},
      {"wav without data", "wav", [=] { return List("RIFF", "WAVE", {Chunk("fmt ", pcm)}); }, AVIERR_BADFORMAT},
      {"wav format too short", "wav", [] { return Wav(Zeros(10), Bytes(10, 0)); }, AVIERR_BADFORMAT},
      {"avi read as wav", "wav", avi(same), AVIERR_BADFORMAT},
  };
}

TEST(BadInput, EachMalformedFileFailsWithItsCode) {
  AVIFileInit();
  TempDir dir;
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.make();
    const std::string path = dir / ("case" + std::to_string(n++) + "." + c.ext);
    WriteFile(path, bytes);
    // Written before the file is opened, so a case that crashes the reader still leaves its seed
    // behind.
    Seed("riff", std::string(c.name) + "." + c.ext, bytes);
    // Starts as a pointer that is not null, so the check below proves that a failed open clears
    // it.
    PAVIFILE file = reinterpret_cast<PAVIFILE>(1);
    HRESULT hr = AVIFileOpen(&file, path.c_str(), OF_READ, nullptr);
    EXPECT_EQ(hr, c.expected);
    if (FAILED(hr)) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    Ref<IAVIStream> s;
    ASSERT_EQ(AVIFileGetStream(file, &s, 0, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamLength(s), c.length);
    // Whatever opens reads back within its bounds.
    Bytes all = ReadAll(s);
    // The bytes read come out of the file, so a stream that returns more than the file's size has
    // read something twice or out of bounds.
    EXPECT_LE(all.size(), bytes.size());
    if (InfoOf(s).fccType == streamtypeVIDEO) {
      Bytes format = FormatOf(s);
      auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(format.data());
      // A palette must be complete whatever the file stored: at 8 bits that is 40 + 4 * 256 = 1064
      // bytes.
      if (bih->biBitCount <= 8) {
        EXPECT_EQ(format.size(), 40u + (4u << bih->biBitCount));
      }
      PGETFRAME frames = AVIStreamGetFrameOpen(s, nullptr);
      ASSERT_NE(frames, nullptr);
      for (LONG f = 0; f < c.length; ++f) EXPECT_NE(AVIStreamGetFrame(frames, f), nullptr) << f;
      AVIStreamGetFrameClose(frames);
    }
    // The stream holds a reference to the file, so it has to go first for the release below to
    // return 0.
    s.reset();
    EXPECT_EQ(AVIFileRelease(file), 0u);
  }
  AVIFileExit();
}

// With no index the frame list comes from the walk alone. The empty second chunk must still count
// as a frame, or the positions of the later frames would shift.
TEST(BadInput, FramesOfAScannedFileAreTheChunks) {
  AVIFileInit();
  TempDir dir;
  AviParts p;
  p.idx1 = false;
  p.frames[1].clear();
  WriteFile(dir / "scan.avi", Build(p));
  Ref<IAVIStream> s;
  ASSERT_EQ(AVIStreamOpenFromFile(&s, (dir / "scan.avi").c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
  EXPECT_EQ(ReadAll(s), Cat({Frame(1), Frame(3)}));
  // An empty frame is skipped by FIND_ANY and repeats the frame before it.
  EXPECT_EQ(AVIStreamFindSample(s, 1, FIND_PREV | FIND_ANY), 0);
  EXPECT_EQ(AVIStreamFindSample(s, 1, FIND_NEXT | FIND_ANY), 2);
  PGETFRAME frames = AVIStreamGetFrameOpen(s, nullptr);
  ASSERT_NE(frames, nullptr);
  auto* f0 = static_cast<const uint8_t*>(AVIStreamGetFrame(frames, 0));
  ASSERT_NE(f0, nullptr);
  // Copied out because the getter owns the returned DIB and may reuse its memory for the next
  // frame. The pixels start after the 40-byte header, as 24-bit frames have no palette here.
  Bytes first(f0 + 40, f0 + 40 + kFrameBytes);
  auto* f1 = static_cast<const uint8_t*>(AVIStreamGetFrame(frames, 1));
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(Bytes(f1 + 40, f1 + 40 + kFrameBytes), first);
  AVIStreamGetFrameClose(frames);
  AVIFileExit();
}

}  // namespace
}  // namespace kv::avitest
