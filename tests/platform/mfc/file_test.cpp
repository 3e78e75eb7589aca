/*
 * Runs CFile against real files in a fresh temporary directory and compares what it returns or
 * throws with what the standard library sees on disk. The fixture makes the directory before a
 * test and removes it afterwards. Its helpers prepare and read back files through standard
 * streams, so an error in CFile cannot hide itself by being on both sides of a comparison. CauseOf
 * turns a thrown CFileException into its number, so success and failure can both be checked in one
 * expression.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mfc/afx.h"

namespace fs = std::filesystem;

namespace {

class CFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, and
    // dir_ can take the path only after the call.
    std::string pattern = (fs::temp_directory_path() / "kvmfc-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  void MakeFile(const char* name, const std::string& contents) const {
    // The stream is a temporary and closes at the end of this statement, so the contents are in
    // the file before a CFile opens it.
    std::ofstream(Path(name), std::ios::binary) << contents;
  }
  std::string Contents(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

// The cause of the file exception that an operation throws, or -1 when it throws none.
template <class F>
int CauseOf(F operation) {
  int cause = -1;
  // Only a CFileException becomes a number; an exception of another kind leaves CauseOf and fails
  // the test.
  TRY { operation(); }
  CATCH(CFileException, e) { cause = e->m_cause; }
  END_CATCH
  return cause;
}

TEST_F(CFileTest, WritesReadsSeeksAndReportsTheLength) {
  std::vector<char> data(200000);
  // 200000 bytes do not fit a 16-bit count, which would be cut to 3392, and the pattern repeats
  // only after 256 bytes, so most misplaced blocks would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  {
    CFile file(Path("clip.dib").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
    file.Write(data.data(), static_cast<UINT>(data.size()));
    EXPECT_EQ(file.GetLength(), data.size());
    EXPECT_EQ(file.GetPosition(), data.size());
  }  // closed by the destructor
  CFile file;
  ASSERT_TRUE(file.Open(Path("clip.dib").c_str(), CFile::modeRead | CFile::shareDenyWrite));
  // Asks for 200010 bytes of a 200000 byte file: the read returns what is there and does not
  // throw.
  std::vector<char> back(data.size() + 10);
  EXPECT_EQ(file.Read(back.data(), static_cast<UINT>(back.size())), data.size());  // short only at the end
  back.resize(data.size());
  EXPECT_EQ(back, data);
  EXPECT_EQ(file.Read(back.data(), 10), 0u);

  // From the end at 200000, -5 gives 199995; 2 further on from there is 199997.
  EXPECT_EQ(file.Seek(-5, CFile::end), static_cast<LONG>(data.size() - 5));
  EXPECT_EQ(file.Seek(2, CFile::current), static_cast<LONG>(data.size() - 3));
  file.SeekToBegin();
  char first[3];
  EXPECT_EQ(file.Read(first, 3), 3u);
  EXPECT_EQ(first[2], data[2]);
  EXPECT_EQ(file.SeekToEnd(), data.size());
  EXPECT_EQ(CauseOf([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
  // Writing to a file opened for reading fails.
  EXPECT_EQ(CauseOf([&] { file.Write("x", 1); }), CFileException::invalidFile);
  file.Close();
  EXPECT_EQ(file.m_hFile, static_cast<int>(CFile::hFileNull));
}

TEST_F(CFileTest, CreateTruncatesUnlessAskedNotTo) {
  MakeFile("a.avi", "0123456789");
  { CFile keep(Path("a.avi").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
  EXPECT_EQ(Contents("a.avi"), "0123456789");
  {
    // Without modeNoTruncate the old ten bytes go; were they merely overwritten, the file would
    // read "ab23456789".
    CFile file(Path("a.avi").c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write("ab", 2);
  }
  EXPECT_EQ(Contents("a.avi"), "ab");
}

TEST_F(CFileTest, FailuresCarryTheirCause) {
  MakeFile("plain", "x");
  fs::create_directory(Path("folder"));
  struct Case {
    const char* name;
    UINT flags;
    int cause;
  };
  // A missing file and a missing folder both give fileNotFound, while a path that runs through a
  // plain file gives badPath. Flags of 3 give generic although the file exists.
  const Case cases[] = {
      {"missing.avi", CFile::modeRead, CFileException::fileNotFound},
      {"nofolder/new.avi", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
      {"plain/inside.avi", CFile::modeRead, CFileException::badPath},
      {"folder", CFile::modeRead, CFileException::accessDenied},
      {"plain", 3, CFileException::generic},
  };
  for (const Case& c : cases) {
    std::string path = Path(c.name);
    CFile file;
    CFileException error;
    // Given an exception object, Open fills it in and returns FALSE instead of throwing.
    EXPECT_FALSE(file.Open(path.c_str(), c.flags, &error)) << c.name;
    EXPECT_EQ(error.m_cause, c.cause) << c.name;
    EXPECT_STREQ(error.m_strFileName, path.c_str()) << c.name;
    EXPECT_EQ(file.m_hFile, static_cast<int>(CFile::hFileNull)) << c.name;
    // The opening constructor throws the same cause.
    EXPECT_EQ(CauseOf([&] { CFile thrown(path.c_str(), c.flags); }), c.cause) << c.name;
  }
}

TEST_F(CFileTest, RemoveAndRenameThrowFileExceptions) {
  MakeFile("old.avi", "old");
  MakeFile("other.avi", "other");
  fs::create_directory(Path("folder"));
  EXPECT_EQ(CauseOf([&] { CFile::Remove(Path("missing.avi").c_str()); }), CFileException::fileNotFound);
  EXPECT_EQ(CauseOf([&] { CFile::Remove(Path("folder").c_str()); }), CFileException::accessDenied);
  // A rename never replaces an existing file.
  EXPECT_EQ(CauseOf([&] { CFile::Rename(Path("old.avi").c_str(), Path("other.avi").c_str()); }),
            CFileException::accessDenied);
  // A plain POSIX rename would have put "old" here, so the contents show that the refusal came
  // before any change.
  EXPECT_EQ(Contents("other.avi"), "other");
  EXPECT_EQ(CauseOf([&] { CFile::Rename(Path("missing.avi").c_str(), Path("new.avi").c_str()); }),
            CFileException::fileNotFound);
  EXPECT_EQ(CauseOf([&] { CFile::Rename(Path("old.avi").c_str(), Path("new.avi").c_str()); }), -1);
  EXPECT_EQ(Contents("new.avi"), "old");
  EXPECT_FALSE(fs::exists(Path("old.avi")));
  EXPECT_EQ(CauseOf([&] { CFile::Remove(Path("new.avi").c_str()); }), -1);
  EXPECT_FALSE(fs::exists(Path("new.avi")));
}

TEST_F(CFileTest, StatusGivesSizesBeyond32Bits) {
  // 5 << 30 is 5368709120, which would be 1073741824 if cut to 32 bits. The shift has to start
  // from an int64_t, as it would overflow an int.
  const int64_t big = int64_t{5} << 30;  // sparse: no disk space is used
  {
    CFile file(Path("big.avi").c_str(), CFile::modeCreate | CFile::modeReadWrite);
    ASSERT_EQ(ftruncate(file.m_hFile, big), 0);
    CFileStatus status;
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, big);
    // The size does not fit the 32-bit results of GetLength and Seek, so they throw rather than
    // return a cut number; GetStatus above gives it whole.
    EXPECT_EQ(CauseOf([&] { file.GetLength(); }), CFileException::badSeek);
    EXPECT_EQ(CauseOf([&] { file.Seek(0, CFile::end); }), CFileException::badSeek);
  }
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(Path("big.avi").c_str(), status));
  EXPECT_EQ(status.m_size, big);
  EXPECT_EQ(status.m_attribute & CFile::directory, 0);
  // The temporary directory may be reached through a symbolic link, so the full name is compared
  // with the resolved path.
  EXPECT_EQ(fs::path(static_cast<LPCSTR>(status.m_szFullName)), fs::canonical(Path("big.avi")));
  EXPECT_FALSE(CFile::GetStatus(Path("missing.avi").c_str(), status));
  // A directory has a status too, although Open refuses one with accessDenied.
  ASSERT_TRUE(CFile::GetStatus(dir_.c_str(), status));
  EXPECT_NE(status.m_attribute & CFile::directory, 0);
}

}  // namespace
