/*
 * Runs the mmio calls against real files in a temporary directory that the fixture makes before
 * each test and removes after it. A test writes its file through the fixture or through the calls
 * themselves, works on one handle at a time, and often checks the bytes or the size on disk with
 * the standard library. Return values count as much as the data, because a refused call answers
 * with -1, a null handle or an error code. The position carries over from call to call on a
 * handle, so the order of the steps is part of what is tested.
 */
#include "platform/mmsystem/mmio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Mmio : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X characters in place, so it needs a writable string, and dir_ can take
    // the name only after the call.
    std::string tmpl = (fs::temp_directory_path() / "mmioXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  void Make(const char* name, const std::string& bytes) const { std::ofstream(Path(name), std::ios::binary) << bytes; }
  std::string Contents(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(Mmio, ReadSeekReturnValues) {
  Make("ten", "0123456789");
  HMMIO h = mmioOpen(Path("ten").c_str(), nullptr, MMIO_READ);
  ASSERT_NE(h, nullptr);
  // The value of a handle has to fit in 16 bits, however wide HMMIO is here.
  EXPECT_LT(reinterpret_cast<uintptr_t>(h), 0x10000u);
  char buf[16] = {};
  struct Step {
    const char* what;
    LONG offset;
    int origin;
    LONG seekResult;  // not run when origin is -1
    LONG readCount;
    LONG readResult;
    const char* bytes;
  };
  // Each row starts where the one before stopped. After "67" the position is 8; -3 from the end of
  // 10 bytes is 7, where a read of 10 gets the 3 that are left. The seek to 20 succeeds and holds,
  // so the refused -36 still reads nothing. After "12" the position is 3, so the refused -1 reads
  // "3".
  const Step steps[] = {
      {"read from the start", 0, -1, 0, 4, 4, "0123"},
      {"seek relative", 2, SEEK_CUR, 6, 2, 2, "67"},
      {"seek from the end", -3, SEEK_END, 7, 10, 3, "789"},
      {"read at the end", 0, SEEK_CUR, 10, 5, 0, ""},
      {"seek past the end", 20, SEEK_SET, 20, 5, 0, ""},
      {"negative position fails, position kept", -36, SEEK_END, -1, 1, 0, ""},
      {"seek back to 1", 1, SEEK_SET, 1, 2, 2, "12"},
      {"negative from start fails", -1, SEEK_SET, -1, 1, 1, "3"},
      {"bad origin", 0, 7, -1, 0, 0, ""},
      {"negative count", 0, SEEK_SET, 0, -1, -1, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.origin != -1) {
      EXPECT_EQ(mmioSeek(h, s.offset, s.origin), s.seekResult);
    }
    // The zeros end whatever is read, as EXPECT_STREQ needs; no row asks for more than 10 of the
    // 16 bytes.
    std::fill(std::begin(buf), std::end(buf), 0);
    EXPECT_EQ(mmioRead(h, buf, s.readCount), s.readResult);
    EXPECT_STREQ(buf, s.bytes);
  }
  // A file opened for reading refuses writes.
  EXPECT_EQ(mmioWrite(h, "x", 1), -1);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(Contents("ten"), "0123456789");
}

TEST_F(Mmio, CreateWriteAndReadWrite) {
  HMMIO h = mmioOpen(Path("new").c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioWrite(h, "abcdef", 6), 6);
  EXPECT_EQ(mmioWrite(h, "", 0), 0);
  char c;
  EXPECT_EQ(mmioRead(h, &c, 1), -1);  // write-only
  // Writing past the end leaves a hole of zeros.
  EXPECT_EQ(mmioSeek(h, 8, SEEK_SET), 8);
  EXPECT_EQ(mmioWrite(h, "Z", 1), 1);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  // The length of 9 keeps the zeros at offsets 6 and 7, where a bare literal would end at the
  // first.
  EXPECT_EQ(Contents("new"), std::string("abcdef\0\0Z", 9));

  h = mmioOpen(Path("new").c_str(), nullptr, MMIO_READWRITE);
  ASSERT_NE(h, nullptr);
  // The size is 9, so -3 gives 6: XY replaces the two zeros and stops at 8, just before the Z.
  EXPECT_EQ(mmioSeek(h, -3, SEEK_END), 6);
  EXPECT_EQ(mmioWrite(h, "XY", 2), 2);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 8);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_SET), 0);
  char buf[10] = {};
  EXPECT_EQ(mmioRead(h, buf, 10), 9);
  EXPECT_EQ(std::string(buf, 9), "abcdefXYZ");
  mmioClose(h, 0);

  // MMIO_CREATE truncates an existing file.
  h = mmioOpen(Path("new").c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_END), 0);
  mmioClose(h, 0);
  EXPECT_EQ(fs::file_size(Path("new")), 0u);
}

TEST_F(Mmio, OpenFailuresAndStaleHandles) {
  MMIOINFO info{};
  EXPECT_EQ(mmioOpen(Path("missing").c_str(), &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, UINT(MMIOERR_FILENOTFOUND));
  EXPECT_EQ(mmioOpen(Path("no/such/dir").c_str(), &info, MMIO_CREATE | MMIO_WRITE), nullptr);
  EXPECT_EQ(mmioOpen(nullptr, &info, MMIO_READ), nullptr);
  EXPECT_EQ(mmioOpen(Path("x").c_str(), &info, 3), nullptr);  // no such access mode
  EXPECT_FALSE(fs::exists(Path("x")));
  if (geteuid() != 0) {  // root opens everything
    Make("locked", "x");
    // The owner may read but not write, so the file is found and the error differs from that of a
    // missing one.
    chmod(Path("locked").c_str(), 0400);
    EXPECT_EQ(mmioOpen(Path("locked").c_str(), &info, MMIO_READWRITE), nullptr);
    EXPECT_EQ(info.wErrorRet, UINT(MMIOERR_ACCESSDENIED));
  }

  Make("f", "abc");
  HMMIO h = mmioOpen(Path("f").c_str(), &info, MMIO_READ);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(info.hmmio, h);
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
  char c;
  EXPECT_EQ(mmioRead(h, &c, 1), -1);
  EXPECT_EQ(mmioWrite(h, "a", 1), -1);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_SET), -1);
  EXPECT_EQ(mmioClose(h, 0), UINT(MMSYSERR_INVALHANDLE));
  EXPECT_EQ(mmioClose(nullptr, 0), UINT(MMSYSERR_INVALHANDLE));
  // A closed handle is not handed out again at once.
  HMMIO next = mmioOpen(Path("f").c_str(), nullptr, MMIO_READ);
  // Reusing the value at once would let a late call on the closed handle act on the new file.
  EXPECT_NE(next, h);
  mmioClose(next, 0);
}

TEST_F(Mmio, PositionsStayWithin2GB) {
  HMMIO h = mmioOpen(Path("big").c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioSeek(h, INT32_MAX, SEEK_SET), INT32_MAX);
  // The sum would be 2147483648, more than a signed 32-bit result can hold; the refusal leaves the
  // position alone.
  EXPECT_EQ(mmioSeek(h, 1, SEEK_CUR), -1);
  EXPECT_EQ(mmioWrite(h, "x", 1), -1);  // would end past INT32_MAX
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), INT32_MAX);
  mmioClose(h, 0);
  // A seek past the end does not lengthen the file; only a write that succeeds would.
  EXPECT_EQ(fs::file_size(Path("big")), 0u);
}

}  // namespace
