/*
 * Exercises the calls that wrap an AVI stream in a PCMSTREAM record and move whole frames through
 * it. The streams are either in-memory fakes, which can be told to fail, or WAV files whose
 * contents are compared with what SoX reads. An opened record borrows the caller's stream, while a
 * created one owns a new temporary wave file that outlives the record. Reading, writing and
 * seeking share the record's lPos, and writing and pasting keep info.dwLength current. An effect
 * opens its input, creates an output, fills it and pastes it back before closing both.
 */
#include "streamhelp/pcmstream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/kernel/file.h"
#include "platform/kernel/tempfile.h"
#include "platform/testsupport/memory_seam.h"
#include "tests/streamhelp/audio_support.h"

namespace {

using namespace kv::audiotest;
namespace fs = std::filesystem;

// Lets a unique_ptr close the record at the end of its scope. The deleter is not run for a null
// pointer, so a failed open leaves nothing to close.
struct CloseRecord {
  void operator()(LPPCMSTREAM ps) const { _STREAMCLOSE(ps); }
};
using Record = std::unique_ptr<PCMSTREAM, CloseRecord>;

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. A failure
// comes back as an empty Record, which callers check before they use it.
Record Open(PAVISTREAM s) {
  LPPCMSTREAM ps = nullptr;
  EXPECT_EQ(_STREAMOPEN(s, &ps), EFFERR_OK);
  return Record(ps);
}

// A null format asks for the format of the source stream.
Record Create(PAVISTREAM s, LPWAVEFORMATEX format = nullptr) {
  LPPCMSTREAM ps = nullptr;
  EXPECT_EQ(_STREAMCREATE(s, &ps, format), EFFERR_OK);
  return Record(ps);
}

// Turns a range of frames into bytes. The range must lie within the buffer, as nothing is checked
// here.
Bytes Slice(const Bytes& b, LONG firstFrame, LONG frames, int frameSize) {
  return Bytes(b.begin() + firstFrame * frameSize, b.begin() + (firstFrame + frames) * frameSize);
}

class PcmStream : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(PcmStream, OpenWrapsTheCallersStreamAndReadsWholeFrames) {
  struct Case {
    int rate, channels, bits, frameSize;
  };
  for (const Case& c : {Case{8000, 1, 8, 1}, Case{22050, 2, 16, 4}, Case{11025, 2, 8, 2}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.bits);
    const std::string wav = dir / "in.wav";
    MakeWav(wav, c.rate, c.channels, c.bits, 0.05);
    const Bytes expected = SoxData(wav);
    const SoxInfo info = SoxInfoOf(wav);
    Ref<IAVIStream> s(OpenWavStream(wav));
    ASSERT_TRUE(s);
    // AVIStreamAddRef returns the count after adding, so one less is the count before. The release
    // that follows undoes the probe.
    const ULONG refs = AVIStreamAddRef(s) - 1;
    AVIStreamRelease(s);
    {
      Record ps = Open(s);
      ASSERT_TRUE(ps);
      EXPECT_EQ(ps->fOwned, 0);
      EXPECT_STREQ(ps->szTempFile, "");
      EXPECT_EQ(ps->pfile, nullptr);
      EXPECT_EQ(ps->pavi, s.get());
      EXPECT_EQ(ps->lPos, 0);
      EXPECT_EQ(ps->cbFrame, c.frameSize);
      EXPECT_EQ(ps->wfx.nChannels, c.channels);
      EXPECT_EQ(ps->wfx.wBitsPerSample, c.bits);
      EXPECT_EQ(ps->wfx.nSamplesPerSec, static_cast<DWORD>(c.rate));
      EXPECT_EQ(static_cast<long>(ps->info.dwLength), info.frames);

      // Frames 10..29 by position, then the rest asked for more than remains.
      const LONG total = static_cast<LONG>(info.frames);
      Bytes buf(static_cast<size_t>(total) * c.frameSize + 64);
      // Seeking moves only lPos; the read that follows starts there and advances it by the frames
      // it delivered, from 10 to 30.
      EXPECT_EQ(_STREAMSEEK(ps.get(), 10, STREAMSEEK_SET), 10);
      ASSERT_EQ(_STREAMREAD(ps.get(), buf.data(), 20), 20);
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 20 * c.frameSize), Slice(expected, 10, 20, c.frameSize));
      EXPECT_EQ(ps->lPos, 30);
      // Asks for the full length with 30 frames already behind, so the count returned must be what
      // remains. For a stream of 400 frames that is 370.
      ASSERT_EQ(_STREAMREAD(ps.get(), buf.data(), total), total - 30);
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + (total - 30) * c.frameSize),
                Slice(expected, 30, total - 30, c.frameSize));
      EXPECT_EQ(ps->lPos, total);
      EXPECT_EQ(_STREAMREAD(ps.get(), buf.data(), 5), 0);  // at the end
    }
    // Closing the record leaves the caller's stream alone.
    EXPECT_EQ(AVIStreamAddRef(s) - 1, refs);
    AVIStreamRelease(s);
  }
}

// Positions run from 0 to the length, 10 here, where 10 is the end and not a frame. From
// STREAMSEEK_END the offset counts backwards: 3 gives 7, and -2 would pass the end and stops at
// 10. An unknown origin leaves the position alone.
TEST_F(PcmStream, SeekClampsToTheStream) {
  Ref<IAVIStream> s(FakeStream::Pcm(8000, 1, 8, Ramp(10, 1)));
  Record ps = Open(s);
  ASSERT_TRUE(ps);
  struct Case {
    LONG from, offset;
    int origin;
    LONG expected;
  };
  const Case cases[] = {
      {0, 4, STREAMSEEK_SET, 4},
      {0, -3, STREAMSEEK_SET, 0},
      {0, 11, STREAMSEEK_SET, 10},
      {4, 3, STREAMSEEK_CUR, 7},
      {4, -5, STREAMSEEK_CUR, 0},
      {4, 9, STREAMSEEK_CUR, 10},
      {4, 0, STREAMSEEK_END, 10},
      {4, 3, STREAMSEEK_END, 7},
      {4, 12, STREAMSEEK_END, 0},
      {4, -2, STREAMSEEK_END, 10},
      {4, 2, 3, 4},
      {4, 2, -1, 4},
      {4, 0x7FFFFFFF, STREAMSEEK_CUR, 10},  // no overflow on the way
      {4, -0x7FFFFFFF - 1, STREAMSEEK_END, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.offset << " origin " << c.origin);
    // The position is set directly, so no case depends on where the one before it ended.
    ps->lPos = c.from;
    EXPECT_EQ(_STREAMSEEK(ps.get(), c.offset, c.origin), c.expected);
    EXPECT_EQ(ps->lPos, c.expected);
  }
}

TEST_F(PcmStream, AFailedOrShortReadIsNeverReportedAsRead) {
  // The plain pointer is kept to switch failures on and off during the test; the Ref below holds
  // the stream itself.
  FakeStream* fake = FakeStream::Pcm(8000, 2, 16, Ramp(100, 4));
  Ref<IAVIStream> s(fake);
  Record ps = Open(s);
  ASSERT_TRUE(ps);
  Bytes buf(400);
  fake->failReadAt = 50;
  EXPECT_EQ(_STREAMREAD(ps.get(), buf.data(), 40), 40);
  // The read would cover frames 40 to 79. None of them may be reported, not even the ten before
  // the failing one, and lPos stays at 40 so the caller can try again.
  EXPECT_EQ(_STREAMREAD(ps.get(), buf.data(), 40), 0);  // touches frame 50: fails
  EXPECT_EQ(ps->lPos, 40);
  fake->failReadAt = -1;
  fake->shortReadAt = 60;
  // A short read is no failure: frames 40 to 59 arrive, and both the count and lPos reflect just
  // those 20.
  EXPECT_EQ(_STREAMREAD(ps.get(), buf.data(), 40), 20);
  EXPECT_EQ(ps->lPos, 60);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 80), Slice(Ramp(100, 4), 40, 20, 4));
}

TEST_F(PcmStream, OpenRefusesFormatsItCannotReadFrameByFrame) {
  struct Case {
    const char* what;
    WORD tag, channels, bits, blockAlign;
    LONG expected;
  };
  // One 16-bit channel needs 2 bytes a frame, so a block align of 3 does not fit. In the last case
  // the real frame is 65535 * 4 = 262140 bytes, or 0x3FFFC, whose low 16 bits are just the 0xFFFC
  // given. A check done in 16 bits would accept it.
  const Case cases[] = {
      {"a-law", 6, 1, 8, 1, EFFERR_NOTPCM},          {"no channels", 1, 0, 16, 2, EFFERR_LAYOUT},
      {"no bits", 1, 2, 0, 4, EFFERR_LAYOUT},        {"no block align", 1, 2, 16, 0, EFFERR_LAYOUT},
      {"block align 3", 1, 1, 16, 3, EFFERR_LAYOUT}, {"frame beyond 16 bits", 1, 0xFFFF, 32, 0xFFFC, EFFERR_LAYOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WAVEFORMATEX f = Pcm(8000, 1, 8);
    f.wFormatTag = c.tag;
    f.nChannels = c.channels;
    f.wBitsPerSample = c.bits;
    f.nBlockAlign = c.blockAlign;
    const auto* p = reinterpret_cast<const uint8_t*>(&f);
    // Passes only the 16 bytes of a PCM format record, leaving out the cbSize field at the end of
    // WAVEFORMATEX.
    Ref<IAVIStream> s(new FakeStream(Bytes(p, p + 16), Bytes(64)));
    // Starts as a non-null pointer that must not be used, so the null expected below proves that a
    // refused call clears it.
    LPPCMSTREAM ps = reinterpret_cast<LPPCMSTREAM>(1);
    EXPECT_EQ(_STREAMOPEN(s, &ps), c.expected);
    EXPECT_EQ(ps, nullptr);
    ps = reinterpret_cast<LPPCMSTREAM>(1);
    EXPECT_EQ(_STREAMCREATE(s, &ps, nullptr), c.expected);
    EXPECT_EQ(ps, nullptr);
  }

  // A compressed WAV from SoX, and streams whose information or format cannot be read.
  const std::string adpcm = dir / "adpcm.wav";
  MakeEncodedWav(adpcm, "ima-adpcm", 8000, 1, 0.1);
  Ref<IAVIStream> compressed(OpenWavStream(adpcm));
  ASSERT_TRUE(compressed);
  LPPCMSTREAM ps = nullptr;
  EXPECT_EQ(_STREAMOPEN(compressed, &ps), EFFERR_NOTPCM);
  EXPECT_EQ(ps, nullptr);

  FakeStream* noInfo = FakeStream::Pcm(8000, 1, 8, Bytes(8));
  noInfo->failInfo = true;
  Ref<IAVIStream> s1(noInfo);
  EXPECT_EQ(_STREAMOPEN(s1, &ps), EFFERR_STREAMINFO);
  FakeStream* noFormat = FakeStream::Pcm(8000, 1, 8, Bytes(8));
  noFormat->failReadFormat = true;
  Ref<IAVIStream> s2(noFormat);
  EXPECT_EQ(_STREAMOPEN(s2, &ps), EFFERR_READFORMAT);
  EXPECT_EQ(_STREAMOPEN(nullptr, &ps), EFFERR_STREAMINFO);
  EXPECT_EQ(ps, nullptr);

  // 24-bit PCM is PCM: wrapping it is the effects' business to refuse.
  Ref<IAVIStream> s24(FakeStream::Pcm(8000, 1, 24, Bytes(30)));
  Record r = Open(s24);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->cbFrame, 3);
}

TEST_F(PcmStream, OutOfMemoryLeavesNoRecord) {
  Ref<IAVIStream> s(FakeStream::Pcm(8000, 1, 8, Bytes(8)));
  kv::test::ScopedAllocPolicy policy;
  // The very first allocation from here on fails. The stream is made beforehand so that only the
  // record's own memory is affected.
  kv::test::FailGlobalAllocAfter(0);
  LPPCMSTREAM ps = reinterpret_cast<LPPCMSTREAM>(1);
  EXPECT_EQ(_STREAMOPEN(s, &ps), EFFERR_NOMEMORY);
  EXPECT_EQ(ps, nullptr);
  ps = reinterpret_cast<LPPCMSTREAM>(1);
  EXPECT_EQ(_STREAMCREATE(s, &ps, nullptr), EFFERR_NOMEMORY);
  EXPECT_EQ(ps, nullptr);
}

// The output must be a file of its own: regular, readable and writable by its user alone, with a
// name no other record shares. It starts empty and takes its format from the source.
TEST_F(PcmStream, CreateMakesAPrivateTemporaryWaveInTheSourcesFormat) {
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 11025, 2, 16, 0.2);
  Ref<IAVIStream> s(OpenWavStream(wav));
  ASSERT_TRUE(s);
  Record in = Open(s);
  ASSERT_TRUE(in);
  const LONG total = static_cast<LONG>(in->info.dwLength);
  Bytes all(static_cast<size_t>(total) * 4);
  ASSERT_EQ(_STREAMREAD(in.get(), all.data(), total), total);

  std::string first, second;
  {
    Record out = Create(s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->fOwned, 1);
    EXPECT_NE(out->pfile, nullptr);
    EXPECT_NE(out->pavi, s.get());
    EXPECT_EQ(out->cbFrame, 4);
    EXPECT_EQ(out->wfx.nSamplesPerSec, 11025u);
    EXPECT_EQ(out->info.dwLength, 0u);
    EXPECT_EQ(out->lPos, 0);
    EXPECT_STREQ(out->info.szName, "Zibbo's Audio Stream");
    first = out->szTempFile;
    const fs::path p(first);
    EXPECT_EQ(p.parent_path(), fs::path(kv::TempDirectory()));
    EXPECT_TRUE(kv::DosMatch("~afx*.wav", p.filename().string())) << first;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the file would fail the check
    // for a regular file.
    ASSERT_EQ(lstat(first.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());

    // Written chunk by chunk; the length follows every write.
    for (LONG at = 0; at < total; at += 500) {
      // The last chunk is cut to what remains, so the total written equals the source's length.
      LONG n = std::min<LONG>(500, total - at);
      ASSERT_EQ(_STREAMWRITE(out.get(), all.data() + at * 4, n), n);
      EXPECT_EQ(static_cast<LONG>(out->info.dwLength), at + n);
      EXPECT_EQ(out->lPos, at + n);
    }
    // Created while the first record is still open and its file exists, which is when a reused
    // name would do damage.
    Record other = Create(s);
    ASSERT_TRUE(other);
    second = other->szTempFile;
    EXPECT_NE(first, second);
    ASSERT_EQ(_STREAMWRITE(other.get(), all.data(), 7), 7);
  }
  // The files outlive their records; SoX reads ours like the source.
  ASSERT_TRUE(fs::exists(first));
  const SoxInfo a = SoxInfoOf(wav), b = SoxInfoOf(first);
  EXPECT_EQ(b.frames, a.frames);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.rate, 11025);
  EXPECT_EQ(b.bits, 16);
  const SoxLevels la = SoxLevelsOf(wav), lb = SoxLevelsOf(first);
  EXPECT_DOUBLE_EQ(lb.maximum, la.maximum);
  EXPECT_DOUBLE_EQ(lb.minimum, la.minimum);
  EXPECT_DOUBLE_EQ(lb.rms, la.rms);
  EXPECT_EQ(SoxData(first), SoxData(wav));
  EXPECT_EQ(SoxInfoOf(second).frames, 7);  // the second file did not take over the first
}

TEST_F(PcmStream, CreateTakesTheGivenFormatAndWritesItWithoutExtraSize) {
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 8000, 1, 8, 0.05);
  Ref<IAVIStream> s(OpenWavStream(wav));
  WAVEFORMATEX wanted = Pcm(22050, 2, 16);
  wanted.cbSize = 0x1234;  // never written: the stream gets the 16-byte PCM record
  Record out = Create(s, &wanted);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->wfx.nSamplesPerSec, 22050u);
  EXPECT_EQ(out->wfx.nChannels, 2);
  EXPECT_EQ(out->wfx.cbSize, 0);
  EXPECT_EQ(out->cbFrame, 4);
  LONG cb = 0;
  // With a null buffer the call only reports the size of the stream's format.
  ASSERT_EQ(AVIStreamReadFormat(out->pavi, 0, nullptr, &cb), AVIERR_OK);
  EXPECT_EQ(cb, 16);
}

// The kernel removes the private directory, with our temporary waves, when the process ends.
TEST_F(PcmStream, TemporaryWavesGoWhenTheProcessEnds) {
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 8000, 1, 8, 0.05);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    PAVISTREAM s = OpenWavStream(wav);
    LPPCMSTREAM out = nullptr;
    // The separate exit codes tell a failed create from a failed write to the pipe.
    if (!s || _STREAMCREATE(s, &out, nullptr) != EFFERR_OK) _exit(2);
    std::string path = out->szTempFile;
    _STREAMCLOSE(out);
    AVIStreamRelease(s);
    if (write(pipeFds[1], path.c_str(), path.size()) != static_cast<ssize_t>(path.size())) _exit(3);
    close(pipeFds[1]);
    // std::exit runs exit handlers and static destructors, as a normal end does; the _exit calls
    // on the error paths skip them.
    std::exit(0);
  }
  // The parent must close its copy of the write end, or its read would never see the end of the
  // pipe if the child died without writing.
  close(pipeFds[1]);
  char buf[512] = {};
  ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
  close(pipeFds[0]);
  int status = 0;
  // Waiting comes before the checks, so the child has ended and its cleanup is over.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_GT(n, 0);
  const fs::path path(std::string(buf, static_cast<size_t>(n)));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

// Replacing ranges of a 10-frame editable stream with a 3-frame source.
TEST_F(PcmStream, PasteReplacesARangeOfAnEditableStream) {
  const Bytes d = Ramp(10, 2);
  const Bytes src = Ramp(20, 2);  // frames 17..19 are the source
  auto frames = [](const Bytes& b, LONG first, LONG n) { return Slice(b, first, n, 2); };
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Bytes s3 = frames(src, 17, 3);
  struct Case {
    const char* what;
    LONG position, length;
    Bytes expected;
  };
  // A length of -1 means up to the end, and a range running past the end is cut there. In
  // "middle", frames 2 to 4 go and three come in, so frames 0, 1 and 5 to 9 remain around them. In
  // "past the end", six frames stay and three follow, which makes nine.
  const Case cases[] = {
      {"whole", 0, -1, s3},
      {"whole by length", 0, 10, s3},
      {"insert at start", 0, 0, cat({s3, d})},
      {"append", 10, 0, cat({d, s3})},
      {"middle", 2, 3, cat({frames(d, 0, 2), s3, frames(d, 5, 5)})},
      {"to the end", 6, -1, cat({frames(d, 0, 6), s3})},
      {"past the end", 6, 40, cat({frames(d, 0, 6), s3})},
      {"first frame", 0, 1, cat({s3, frames(d, 1, 9)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own editable stream, since a paste changes it.
    Ref<IAVIStream> base(FakeStream::Pcm(8000, 1, 16, d));
    Ref<IAVIStream> edit;
    ASSERT_EQ(CreateEditableStream(&edit, base), AVIERR_OK);
    Ref<IAVIStream> from(FakeStream::Pcm(8000, 1, 16, src));
    Record dst = Open(edit), source = Open(from);
    EXPECT_EQ(_STREAMPASTE(dst.get(), source.get(), c.position, c.length, 17, 3), EFFERR_OK);
    EXPECT_EQ(ReadAll(edit), c.expected);
    EXPECT_EQ(dst->info.dwLength, c.expected.size() / 2);
  }

  // A whole destination replaced by an empty source ends empty; an empty destination takes it all.
  Ref<IAVIStream> base(FakeStream::Pcm(8000, 1, 16, d));
  Ref<IAVIStream> edit;
  ASSERT_EQ(CreateEditableStream(&edit, base), AVIERR_OK);
  Ref<IAVIStream> from(FakeStream::Pcm(8000, 1, 16, src));
  Record dst = Open(edit), source = Open(from);
  // With no source frames the paste only cuts, which empties the destination. The next call must
  // then work on that empty stream, and its source length of -1 takes the 20 frames of the source.
  EXPECT_EQ(_STREAMPASTE(dst.get(), source.get(), 0, -1, 0, 0), EFFERR_OK);
  EXPECT_EQ(dst->info.dwLength, 0u);
  EXPECT_EQ(_STREAMPASTE(dst.get(), source.get(), 0, -1, 0, -1), EFFERR_OK);
  EXPECT_EQ(ReadAll(edit), src);
}

TEST_F(PcmStream, PasteIntoAStreamThatIsNotEditableChangesNothing) {
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 8000, 1, 8, 0.05);
  Ref<IAVIStream> plain(OpenWavStream(wav));
  Ref<IAVIStream> from(FakeStream::Pcm(8000, 1, 8, Ramp(5, 1)));
  Record dst = Open(plain), source = Open(from);
  // With a length of 3 the cut is tried first and fails. With 0 there is nothing to cut, so the
  // failure comes from the paste itself, and the code tells the two apart.
  EXPECT_EQ(_STREAMPASTE(dst.get(), source.get(), 2, 3, 0, -1), EFFERR_CUT);
  EXPECT_EQ(_STREAMPASTE(dst.get(), source.get(), 2, 0, 0, -1), EFFERR_PASTE);
  EXPECT_EQ(ReadAll(plain), SoxData(wav));
}

TEST_F(PcmStream, PasteOfAnEffectOutputIntoAWaveClip) {
  // The calling order of an effect: open, create, seek, read and write, paste, close.
  const std::string wav = dir / "clip.wav";
  MakeWav(wav, 22050, 2, 16, 0.3);
  const Bytes original = SoxData(wav);
  Ref<IAVIStream> clip(OpenEditable(wav));
  ASSERT_TRUE(clip);
  {
    Record in = Open(clip);
    Record out = Create(clip);
    ASSERT_TRUE(in && out);
    Bytes chunk(1000 * 4);
    _STREAMSEEK(in.get(), 2000, STREAMSEEK_SET);
    ASSERT_EQ(_STREAMREAD(in.get(), chunk.data(), 1000), 1000);
    // Flipping the bits makes each pasted byte differ from the original, so a frame that was
    // missed or misplaced shows in the comparison.
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] ^= 0xFF;
    ASSERT_EQ(_STREAMWRITE(out.get(), chunk.data(), 1000), 1000);
    // 1000 frames replace 1000 frames, so the clip's length must not change.
    ASSERT_EQ(_STREAMPASTE(in.get(), out.get(), 2000, 1000, 0, 1000), EFFERR_OK);
    EXPECT_EQ(static_cast<size_t>(in->info.dwLength), original.size() / 4);
  }
  // The records are closed; the clip still reads the pasted frames from the temporary file.
  Bytes expected = original;
  for (size_t i = 2000 * 4; i < 3000 * 4; ++i) expected[i] ^= 0xFF;
  EXPECT_EQ(ReadAll(clip), expected);
  const std::string saved = dir / "saved.wav";
  // Saving goes through the edited clip, so the file must hold the pasted frames in place as well.
  SaveWav(clip, saved);
  EXPECT_EQ(SoxData(saved), expected);
}

TEST_F(PcmStream, SameFormatComparesTagChannelsRateAndBits) {
  auto stream = [](WAVEFORMATEX f) {
    const auto* p = reinterpret_cast<const uint8_t*>(&f);
    return new FakeStream(Bytes(p, p + 16), Bytes(16));
  };
  const WAVEFORMATEX base = Pcm(22050, 2, 16);
  struct Case {
    const char* what;
    void (*change)(WAVEFORMATEX&);
    int16_t same;
  };
  // Block align and byte rate are left out of the comparison, so a difference in either still
  // counts as the same format.
  const Case cases[] = {
      {"equal", [](WAVEFORMATEX&) {}, 1},
      {"block align", [](WAVEFORMATEX& f) { f.nBlockAlign = 8; }, 1},
      {"byte rate", [](WAVEFORMATEX& f) { f.nAvgBytesPerSec = 1; }, 1},
      {"rate", [](WAVEFORMATEX& f) { f.nSamplesPerSec = 11025; }, 0},
      {"channels", [](WAVEFORMATEX& f) { f.nChannels = 1; }, 0},
      {"bits", [](WAVEFORMATEX& f) { f.wBitsPerSample = 8; }, 0},
      {"tag", [](WAVEFORMATEX& f) { f.wFormatTag = 2; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WAVEFORMATEX other = base;
    c.change(other);
    Ref<IAVIStream> a(stream(base)), b(stream(other));
    int16_t same = 7;
    EXPECT_EQ(_STREAMSAMEFORMAT(a, b, &same), EFFERR_OK);
    EXPECT_EQ(same, c.same);
  }
  // A short format record on one side is read as zeros, not as what the other side left.
  Ref<IAVIStream> a(stream(base));
  const auto* p = reinterpret_cast<const uint8_t*>(&base);
  // 14 bytes end just before wBitsPerSample. Read as zero it differs from 16, so the formats are
  // not the same; a leftover 16 from the first stream would wrongly make them equal.
  Ref<IAVIStream> shortFormat(new FakeStream(Bytes(p, p + 14), Bytes(16)));
  int16_t same = 7;
  EXPECT_EQ(_STREAMSAMEFORMAT(a, shortFormat, &same), EFFERR_OK);
  EXPECT_EQ(same, 0);

  FakeStream* broken = FakeStream::Pcm(8000, 1, 8, Bytes(8));
  broken->failReadFormat = true;
  Ref<IAVIStream> c(broken);
  // Set to 7 again so that the 0 expected after the failure has to be written by the call.
  same = 7;
  EXPECT_EQ(_STREAMSAMEFORMAT(a, c, &same), EFFERR_READFORMAT);
  EXPECT_EQ(same, 0);
  EXPECT_EQ(_STREAMSAMEFORMAT(c, a, &same), EFFERR_READFORMAT);
}

TEST_F(PcmStream, PasteTestNeverChangesTheDestination) {
  const std::string wav = dir / "clip.wav";
  MakeWav(wav, 8000, 1, 16, 0.05);
  Ref<IAVIStream> clip(OpenEditable(wav));
  // Taken before the tests so that a successful trial, too, can be shown to leave the clip as it
  // was.
  const Bytes before = ReadAll(clip);
  Ref<IAVIStream> fits(FakeStream::Pcm(8000, 1, 16, Ramp(4, 2)));
  Ref<IAVIStream> other(FakeStream::Pcm(8000, 2, 16, Ramp(4, 4)));
  EXPECT_EQ(_STREAMPASTETEST(clip, fits), EFFERR_OK);
  EXPECT_EQ(_STREAMPASTETEST(clip, other), EFFERR_PASTE);
  EXPECT_EQ(ReadAll(clip), before);
  // A plain file stream is tried on an editable copy as well.
  Ref<IAVIStream> plain(OpenWavStream(wav));
  // A direct paste into such a stream fails, as shown above, so success here depends on the trial
  // using a copy.
  EXPECT_EQ(_STREAMPASTETEST(plain, fits), EFFERR_OK);
  EXPECT_EQ(ReadAll(plain), before);
}

}  // namespace
