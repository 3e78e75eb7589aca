// The drawing binder: what it answers without the libraries or some of their entries, how it
// passes each call on, the order of start and end, the real libraries, and the temporary stream
// files of the private temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/CMDrawBinder.h"
#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/tempfile.h"
#include "platform/testsupport/module_seam.h"
#include "tests/engine/drawbinder/fakes/fake_log.h"

namespace {

namespace fs = std::filesystem;
using fakepen::Log;
using fakepen::Rect;
using fakepen::Value;

const std::string kWhole = std::string(DRAWBINDER_FAKES) + "/whole";
const std::string kPartial = std::string(DRAWBINDER_FAKES) + "/partial";

class Folder {
 public:
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "kvbinder-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

HDC Hdc() { return reinterpret_cast<HDC>(uintptr_t{0x42}); }
CDC* Dc() { return CDC::FromHandle(Hdc()); }
HDRAWDIB Handle(uintptr_t v) { return reinterpret_cast<HDRAWDIB>(v); }

// Holds a use of each fake in the program directory while it lives, so that what Set tells them
// stays until the binder has loaded them too.
class Fakes {
 public:
  Fakes(Log* log, uintptr_t handle, DWORD result) {
    for (const char* name : {"FRAMEPEN.DLL", "WAVEPEN.DLL"}) {
      HINSTANCE h = LoadLibrary(name);
      if (reinterpret_cast<uintptr_t>(h) > 32) held_.push_back(h);
    }
    Set(log, handle, result);
  }
  ~Fakes() { Release(); }
  Fakes(const Fakes&) = delete;
  Fakes& operator=(const Fakes&) = delete;
  // The log the calls go to, the handle BEGINDRAW and GETPALETTE give, the others' result.
  void Set(Log* log, uintptr_t handle, DWORD result) {
    for (HINSTANCE h : held_) {
      auto control =
          reinterpret_cast<fakepen::LPFNFAKECONTROL>(reinterpret_cast<void*>(GetProcAddress(h, FAKE_CONTROL)));
      if (control) control(log, handle, result);
    }
  }
  void Release() {
    for (HINSTANCE h : held_) FreeLibrary(h);
    held_.clear();
  }

 private:
  std::vector<HINSTANCE> held_;
};

// Every wrapper once; the answers in order.
std::vector<DRAWERR> CallEveryWrapper(CMDrawBinder& binder) {
  BITMAPINFOHEADER bih{};
  bih.biWidth = 16;
  bih.biHeight = 8;
  RECT dst{1, 2, 3, 4};
  HDRAWDIB hdd = Handle(0x77);
  HPALETTE hpal = nullptr;
  return {binder.BeginDraw(&hdd),
          binder.EndDraw(hdd),
          binder.DrawDIB(Dc(), &dst, &bih, hdd, nullptr, nullptr),
          binder.SetPalette(hdd, nullptr),
          binder.GetPalette(hdd, &hpal),
          binder.ConvertDIB(&bih, nullptr, &bih, nullptr),
          binder.DrawWave(Dc(), &dst, nullptr, 0, 10, TRUE, TRUE, FALSE),
          binder.QuickDrawWave(Dc(), &dst, nullptr, 0, 10, TRUE, TRUE, FALSE)};
}

constexpr DRAWERR U = DRAWERR_UNSUPPORTED;

// A library that is missing, is no shared object, or lacks an entry leaves those wrappers
// answering DRAWERR_UNSUPPORTED; the binder is made all the same.
TEST(DrawBinder, MissingLibrariesAndEntriesAnswerTheFixedCode) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // copied into the program directory
    std::vector<DRAWERR> answers;
    bool inCurrentFolder = false;  // the files lie in the current folder, not the program directory
  };
  const Case cases[] = {
      {"no libraries", {}, {U, U, U, U, U, U, U, U}},
      {"files that are no libraries", {{"", "framepen.so"}, {"", "wavepen.so"}}, {U, U, U, U, U, U, U, U}},
      {"WAVEPEN alone", {{kWhole, "wavepen.so"}}, {U, U, U, U, U, U, 5, 5}},
      {"FRAMEPEN alone", {{kWhole, "framepen.so"}}, {0, 5, 5, 5, 0, 5, U, U}},
      {"libraries with a few entries", {{kPartial, "framepen.so"}, {kPartial, "wavepen.so"}}, {U, U, U, U, U, 5, 5, U}},
      {"libraries in the current folder only",
       {{kWhole, "framepen.so"}, {kWhole, "wavepen.so"}},
       {U, U, U, U, U, U, U, U},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder dir, current;
    const Folder& holder = c.inCurrentFolder ? current : dir;
    for (const auto& [from, name] : c.files) {
      if (from.empty())
        std::ofstream(holder / name) << "not a library";
      else
        fs::copy_file(from + "/" + name, holder / name);
    }
    const fs::path cwd = fs::current_path();
    fs::current_path(current.path());
    kv::test::ScopedProgramDirectory scope(dir.path());
    Fakes fakes(nullptr, 0x99, 5);
    CMDrawBinder binder;
    fs::current_path(cwd);
    HDRAWDIB hdd = Handle(0x55);
    EXPECT_EQ(CallEveryWrapper(binder), c.answers);
    if (c.answers[0] == U) {
      EXPECT_EQ(binder.BeginDraw(&hdd), U);
      EXPECT_EQ(hdd, nullptr);
    }
  }
}

TEST(DrawBinder, PassesEachCallOnAndJudgesTheHandlesItGets) {
  kv::test::ScopedProgramDirectory scope(kWhole);
  Log log;
  Fakes fakes(&log, 0x99, 5);
  {
    CMDrawBinder binder;
    EXPECT_EQ(log, (Log{"FRAMEPEN INIT", "WAVEPEN INIT"}));
    log.clear();

    BITMAPINFOHEADER bih{};
    bih.biWidth = 16;
    bih.biHeight = 8;
    BITMAPINFOHEADER topDown = bih;
    topDown.biHeight = -8;
    BITMAPINFOHEADER other{};
    char bits[4];
    char otherBits[4];
    RECT dst{1, 2, 3, 4};
    RECT src{5, 6, 7, 8};
    HDRAWDIB hdd = nullptr;
    HPALETTE hpal = nullptr;
    auto* pavi = reinterpret_cast<PAVISTREAM>(uintptr_t{0x1234});
    EXPECT_EQ(binder.BeginDraw(&hdd), DRAWERR_OK);
    EXPECT_EQ(hdd, Handle(0x99));
    EXPECT_EQ(binder.DrawDIB(Dc(), &dst, &bih, hdd, bits, nullptr), 5u);  // the whole image
    EXPECT_EQ(binder.DrawDIB(Dc(), &dst, &bih, hdd, bits, &src), 5u);
    EXPECT_EQ(binder.DrawDIB(Dc(), &dst, &topDown, hdd, bits, nullptr), 5u);  // rows from the top: as tall
    EXPECT_EQ(binder.SetPalette(hdd, nullptr), 5u);
    EXPECT_EQ(binder.GetPalette(hdd, &hpal), DRAWERR_OK);
    EXPECT_EQ(hpal, reinterpret_cast<HPALETTE>(uintptr_t{0x99}));
    EXPECT_EQ(binder.ConvertDIB(&other, otherBits, &bih, bits), 5u);
    EXPECT_EQ(binder.DrawWave(Dc(), &dst, pavi, 100, 2000, TRUE, FALSE, TRUE), 5u);
    EXPECT_EQ(binder.QuickDrawWave(Dc(), &dst, pavi, 7, 9, FALSE, TRUE, FALSE), 5u);
    EXPECT_EQ(binder.EndDraw(hdd), 5u);
    const std::string h = Value(hdd), dc = Value(Hdc()), bi = Value(&bih), b = Value(bits);
    EXPECT_EQ(
        log,
        (Log{"FRAMEPEN BEGINDRAW", "FRAMEPEN DRAWDIB " + dc + " (1,2,3,4) " + bi + " " + h + " " + b + " (0,0,16,8)",
             "FRAMEPEN DRAWDIB " + dc + " (1,2,3,4) " + bi + " " + h + " " + b + " (5,6,7,8)",
             "FRAMEPEN DRAWDIB " + dc + " (1,2,3,4) " + Value(&topDown) + " " + h + " " + b + " (0,0,16,8)",
             "FRAMEPEN SETPALETTE " + h + " 0", "FRAMEPEN GETPALETTE " + h,
             "FRAMEPEN CONVERTDIB " + Value(&other) + " " + Value(otherBits) + " " + bi + " " + b,
             "WAVEPEN DRAW " + dc + " (1,2,3,4) " + Value(pavi) + " 100 2000 101",
             "WAVEPEN QUICKDRAW " + dc + " (1,2,3,4) " + Value(pavi) + " 7 9 010", "FRAMEPEN ENDDRAW " + h}));

    // A library that gives no handle or no palette makes the wrapper fail.
    fakes.Set(&log, 0, 0);
    EXPECT_EQ(binder.BeginDraw(&hdd), DRAWERR_FAILED);
    EXPECT_EQ(hdd, nullptr);
    EXPECT_EQ(binder.GetPalette(Handle(3), &hpal), DRAWERR_FAILED);
    EXPECT_EQ(hpal, nullptr);
    log.clear();
    fakes.Release();  // the binder's uses are the last
  }
  // Each library quits before it is unloaded, FRAMEPEN first; the entries that are only looked
  // up are never called.
  EXPECT_EQ(log, (Log{"FRAMEPEN QUIT", "FRAMEPEN WEP", "WAVEPEN QUIT", "WAVEPEN WEP"}));
}

TEST(DrawBinder, BindsTheRealLibrariesOfTheProgramDirectory) {
  ASSERT_TRUE(fs::exists(kv::test::RealProgramDirectory() + "/framepen.so"));
  CMDrawBinder binder;
  HDRAWDIB hdd = nullptr;
  ASSERT_EQ(binder.BeginDraw(&hdd), DRAWERR_OK);
  BITMAPINFOHEADER src{sizeof(BITMAPINFOHEADER), 5, 3, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPINFOHEADER dst{sizeof(BITMAPINFOHEADER), 5, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(binder.ConvertDIB(&dst, nullptr, &src, nullptr), DRAWERR_OK);
  EXPECT_EQ(dst.biSizeImage, 16u * 3);  // rows of 15 bytes padded to 16
  dst.biWidth = 6;
  EXPECT_EQ(binder.ConvertDIB(&dst, nullptr, &src, nullptr), DRAWERR_BADSIZE);
  EXPECT_EQ(binder.EndDraw(hdd), DRAWERR_OK);
}

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

TEST(DrawBinder, TemporaryStreamFilesArePrivateToTheProcess) {
  Folder shared;
  std::ofstream(shared / "~str0001.avi") << "another program's";
  const std::string dir = kv::TempDirectory();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/~afx0001.wav") << "an effect's";
  std::ofstream(dir + "/~strLEFT.avi") << "left by this process";
  CString first, second;
  {
    CMDrawBinder binder;
    ASSERT_TRUE(binder.MakeTempStreamName(first));
    ASSERT_TRUE(binder.MakeTempStreamName(second));
    EXPECT_NE(std::string(first), std::string(second));
    for (const std::string& name : {std::string(first), std::string(second)}) {
      EXPECT_EQ(kv::FolderPart(name), dir + "/");
      EXPECT_TRUE(StartsWith(kv::FileNamePart(name), "~str")) << name;
      EXPECT_EQ(kv::SplitPath(name).ext, ".avi");
      // Made exclusively and owned by this process until a stream is written over it.
      struct stat st {};
      ASSERT_EQ(lstat(name.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  }
  EXPECT_FALSE(fs::exists(std::string(first)));
  EXPECT_FALSE(fs::exists(std::string(second)));
  EXPECT_FALSE(fs::exists(dir + "/~strLEFT.avi"));
  EXPECT_TRUE(fs::exists(dir + "/~afx0001.wav"));
  EXPECT_TRUE(fs::exists(shared / "~str0001.avi"));
  fs::remove(dir + "/~afx0001.wav");
}

}  // namespace
