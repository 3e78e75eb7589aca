// A WAV stream written in many small appends: the samples wait in memory and reach the file in
// large runs, so reads, edits and the finished file must see every byte at once, and a write
// that never reaches the file must fail the calls that depend on it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>

#include "platform/avifile/avifile.h"
#include "platform/testsupport/avifile_seam.h"
#include "tests/platform/avifile/peer.h"
#include "tests/platform/avifile/riff_builder.h"

namespace kv::avitest {
namespace {

class WavAppend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AVIFileInit(); }
  static void TearDownTestSuite() { AVIFileExit(); }
  TempDir dir;
  kv::test::ScopedAviSeams seams;
};

AVISTREAMINFO MonoInfo() {
  AVISTREAMINFO si{};
  si.fccType = streamtypeAUDIO;
  si.dwScale = 1;
  si.dwRate = 1;
  return si;
}

// A new WAV file of 8-bit mono (one byte a sample, so any length is whole samples).
struct Writer {
  Ref<IAVIFile> file;
  Ref<IAVIStream> stream;
  LONG length = 0;

  explicit Writer(const std::string& path) {
    AVISTREAMINFO si = MonoInfo();
    Bytes format = Pcm(1, 11025, 8);
    EXPECT_EQ(AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_READWRITE, nullptr), AVIERR_OK);
    EXPECT_EQ(AVIFileCreateStream(file, &stream, &si), AVIERR_OK);
    EXPECT_EQ(AVIStreamSetFormat(stream, 0, format.data(), static_cast<LONG>(format.size())), AVIERR_OK);
  }
  HRESULT Append(const uint8_t* data, LONG n) {
    HRESULT hr = AVIStreamWrite(stream, length, n, const_cast<uint8_t*>(data), n, 0, nullptr, nullptr);
    if (hr == AVIERR_OK) length += n;
    return hr;
  }
  Bytes Read(LONG start, LONG n) {
    Bytes out(static_cast<size_t>(n));
    LONG bytes = 0, samples = 0;
    EXPECT_EQ(AVIStreamRead(stream, start, n, out.data(), n, &bytes, &samples), AVIERR_OK);
    EXPECT_EQ(samples, n);
    return out;
  }
};

Bytes Samples(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  return b;
}

TEST_F(WavAppend, OddPiecesMakeTheFileOfOneWriteAndReadBackAtOnce) {
  // Past two runs of the file, with an odd total so that the data chunk is padded.
  const Bytes samples = Samples((2u << 20) + 300001);
  {
    Writer whole(dir / "whole.wav");
    ASSERT_EQ(whole.Append(samples.data(), static_cast<LONG>(samples.size())), AVIERR_OK);
  }
  const LONG pieces[] = {1, 43, 4093, 12345, 65537, 777, 250000};
  Writer parts(dir / "parts.wav");
  size_t at = 0;
  for (size_t k = 0; at < samples.size(); ++k) {
    const LONG n = std::min<LONG>(pieces[k % std::size(pieces)], static_cast<LONG>(samples.size() - at));
    ASSERT_EQ(parts.Append(samples.data() + at, n), AVIERR_OK);
    at += static_cast<size_t>(n);
    if (k % 5 == 4) {
      // A read across every piece so far, from an odd place: what waits is seen too.
      const LONG from = static_cast<LONG>(at / 3) | 1;
      ASSERT_EQ(parts.Read(from, static_cast<LONG>(at) - from), Bytes(samples.begin() + from, samples.begin() + at));
    }
  }
  EXPECT_EQ(parts.Read(0, parts.length), samples);
  // An editable stream over the stream, then more appends: the edit reads them all.
  Ref<IAVIStream> edit;
  ASSERT_EQ(CreateEditableStream(&edit, parts.stream), AVIERR_OK);
  ASSERT_EQ(parts.Append(samples.data(), 5), AVIERR_OK);
  parts.stream.reset();
  parts.file.reset();
  Bytes all = ReadAll(edit);
  EXPECT_EQ(all, samples);
  edit.reset();

  Bytes more = samples;
  more.insert(more.end(), samples.begin(), samples.begin() + 5);
  EXPECT_EQ(Capture("sox " + Quote(dir / "parts.wav") + " -t raw -"), more);
  Writer again(dir / "again.wav");
  ASSERT_EQ(again.Append(more.data(), static_cast<LONG>(more.size())), AVIERR_OK);
  again.stream.reset();
  again.file.reset();
  EXPECT_EQ(ReadFile(dir / "parts.wav"), ReadFile(dir / "again.wav"));
  Bytes whole = ReadFile(dir / "whole.wav");
  EXPECT_EQ(whole.size(), 44 + samples.size() + 1);
  EXPECT_EQ(Capture("sox " + Quote(dir / "whole.wav") + " -t raw -"), samples);
}

TEST_F(WavAppend, AnAviFileWrittenInOddPiecesReadsBackWhileWrittenAndWhenDone) {
  // The AVI writer's chunks go on where the last ended: they wait and reach the file in runs too.
  const Bytes samples = Samples((1u << 20) + 70001);
  const LONG pieces[] = {250001, 3, 77777, 131072, 1};
  Writer w(dir / "parts.avi");
  size_t at = 0;
  for (size_t k = 0; at < samples.size(); ++k) {
    const LONG n = std::min<LONG>(pieces[k % std::size(pieces)], static_cast<LONG>(samples.size() - at));
    ASSERT_EQ(w.Append(samples.data() + at, n), AVIERR_OK);
    at += static_cast<size_t>(n);
    const LONG from = static_cast<LONG>(at / 2) | 1;
    ASSERT_EQ(w.Read(from, static_cast<LONG>(at) - from), Bytes(samples.begin() + from, samples.begin() + at));
  }
  w.stream.reset();
  w.file.reset();
  EXPECT_EQ(Capture("ffmpeg -v error -i " + Quote(dir / "parts.avi") + " -f u8 -"), samples);
}

TEST_F(WavAppend, CreatingOverALongerFileLeavesNothingOfIt) {
  const Bytes samples = Samples(300001);
  const std::string path = dir / "again.wav";
  for (LONG n : {300001, 7}) {
    Writer w(path);
    ASSERT_EQ(w.Append(samples.data(), n), AVIERR_OK);
  }
  EXPECT_EQ(ReadFile(path).size(), 44u + 8u);
  EXPECT_EQ(Capture("sox " + Quote(path) + " -t raw -"), Bytes(samples.begin(), samples.begin() + 7));
}

// Runs `body` in a child whose files may not grow past `limit` bytes; its exit code, or -1.
template <class Body>
int WithFileSizeLimit(rlim_t limit, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WavAppend, AWriteThatNeverReachesTheFileFailsWhatDependsOnIt) {
  const Bytes samples = Samples(700000);
  const std::string path = dir / "full.wav";
  struct Case {
    const char* what;
    int (*after)(Writer&, const Bytes&);  // 0 when the failure shows where it must
  };
  const Case cases[] = {
      {"an editable stream over it",
       [](Writer& w, const Bytes&) {
         Ref<IAVIStream> edit;
         return CreateEditableStream(&edit, w.stream) == AVIERR_FILEWRITE && !edit ? 0 : 20;
       }},
      {"a paste of it",
       [](Writer& w, const Bytes&) {
         Ref<IAVIStream> edit;
         if (CreateEditableStream(&edit, nullptr) != AVIERR_OK) return 21;
         LONG pos = 0, len = 0;
         return EditStreamPaste(edit, &pos, &len, w.stream, 0, -1) == AVIERR_FILEWRITE && len == 0 ? 0 : 22;
       }},
      {"a read of it",
       [](Writer& w, const Bytes&) {
         Bytes out(10);
         LONG bytes = -1, got = -1;
         return AVIStreamRead(w.stream, 0, 10, out.data(), 10, &bytes, &got) == AVIERR_FILEREAD && got == 0 ? 0 : 23;
       }},
      {"the append that crosses a run",
       [](Writer& w, const Bytes& s) {
         return w.Append(s.data(), static_cast<LONG>(s.size())) == AVIERR_FILEWRITE ? 0 : 24;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    // The file may hold no more than 100000 bytes: an append of 150000 (less than a run of the
    // file) waits and succeeds, what depends on it fails.
    const int code = WithFileSizeLimit(100000, [&] {
      Writer w(path);
      if (w.Append(samples.data(), 150000) != AVIERR_OK) return 10;
      if (int rc = c.after(w, samples)) return rc;
      // Lost once, lost for good: no later write succeeds.
      return w.Append(samples.data(), 10) == AVIERR_FILEWRITE ? 0 : 30;
    });
    EXPECT_EQ(code, 0);
  }
}

}  // namespace
}  // namespace kv::avitest
