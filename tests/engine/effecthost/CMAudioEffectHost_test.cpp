/*
 * Checks how the effect host finds modules in the program directory, loads one for use and cleans
 * up after itself. The fixture modules write each entry they run into the shared event list,
 * prefixed with their file name, and the tests compare that list with the expected load, call and
 * unload order. What PREPARE and START answer is set through two shared variables, so the list and
 * both answers are reset before each fixture test. The last test leaves the fixtures aside and
 * compares a real effect's output with that of sox.
 */
#include "engine/CMAudioEffectHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/module.h"
#include "platform/kernel/tempfile.h"
#include "platform/testsupport/module_seam.h"
#include "platform/testsupport/user_seam.h"
#include "tests/engine/support/fixture_calls.h"
#include "tests/streamhelp/audio_support.h"
#include "tests/streamhelp/progress_recorder.h"

namespace {

using kv::enginetest::events;
using kv::enginetest::prepareAnswer;
using kv::enginetest::startAnswer;
using namespace kv::audiotest;
namespace fs = std::filesystem;

// Keeps the host's order, so a position in the result is the index that GetInfo and LoadEffect
// take.
std::vector<std::string> Names(const CMAudioEffectHost& host) {
  std::vector<std::string> out;
  for (int i = 0; i < host.GetCount(); ++i) {
    EFFECTINFO info{};
    EXPECT_EQ(host.GetInfo(i, &info), EFFERR_OK);
    out.push_back(info.szFile);
  }
  return out;
}

// Searching backwards from position 0 makes this a prefix test. The space after the name keeps a
// longer name from matching, and is cut off with it: "good.afx INIT" gives "INIT".
std::vector<std::string> EventsOf(const std::string& module) {
  std::vector<std::string> out;
  for (const std::string& e : events)
    if (e.rfind(module + " ", 0) == 0) out.push_back(e.substr(module.size() + 1));
  return out;
}

// The program directory is a member, so it is switched before SetUp and before a test body makes
// its host, which scans that directory.
class EffectHost : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    prepareAnswer = startAnswer = 0;
  }
  kv::test::ScopedProgramDirectory programDirectory{KV_AFX_FIXTURES};
};

TEST_F(EffectHost, ListsTheModulesWhoseGetInfoAnswersZero) {
  CMAudioEffectHost host(nullptr);
  // Not listed: GETINFO answering 5, no GETINFO, a start-up that fails, a file that is no shared
  // object, a folder, and a name that does not fit the record. The extension matches without case.
  EXPECT_EQ(Names(host), (std::vector<std::string>{"UPPER.AFX", "alpha.afx", "good.afx", "noinit.afx", "norun.afx"}));
  // Index 2 is good.afx in the order checked above, where the capital U sorts before the small
  // letters. Later tests rely on the same order for 2 and for 4, norun.afx.
  EFFECTINFO info{};
  ASSERT_EQ(host.GetInfo(2, &info), EFFERR_OK);
  // The file name was in the record before GETINFO ran: the module copied it into its name.
  EXPECT_STREQ(info.szName, "good.afx");
  EXPECT_STREQ(info.szDescription, "A module for tests.");
  EXPECT_EQ(info.fNeedsSelection, 1);
  EXPECT_EQ(info.fStereoOnly, 1);
}

TEST_F(EffectHost, EachModuleIsLoadedOnceForTheScanAndFreedAgain) {
  { CMAudioEffectHost host(nullptr); }
  const std::vector<std::string> cycle = {"LibMain", "INIT", "GETINFO good.afx", "QUIT", "WEP"};
  EXPECT_EQ(EventsOf("good.afx"), cycle);
  EXPECT_EQ(EventsOf("badinfo.afx"),
            (std::vector<std::string>{"LibMain", "INIT", "GETINFO badinfo.afx", "QUIT", "WEP"}));
  // Without an INIT the module is still asked for its information, and no QUIT is logged before
  // WEP.
  EXPECT_EQ(EventsOf("noinit.afx"), (std::vector<std::string>{"LibMain", "GETINFO noinit.afx", "WEP"}));
  EXPECT_EQ(EventsOf("noinfo.afx"), (std::vector<std::string>{"LibMain", "INIT", "QUIT", "WEP"}));
  // When LibMain fails, nothing more is called, not even WEP.
  EXPECT_EQ(EventsOf("failload.afx"), (std::vector<std::string>{"LibMain"}));
  EXPECT_TRUE(EventsOf("longmodulename.afx").empty());  // never loaded
  for (const char* name : {"good.afx", "alpha.afx", "UPPER.AFX", "noinit.afx", "norun.afx", "badinfo.afx"})
    EXPECT_EQ(GetModuleHandle(name), nullptr) << name;
}

TEST_F(EffectHost, IndexesOutOfRange) {
  CMAudioEffectHost host(nullptr);
  EFFECTINFO info{};
  // The count itself is the first index past the end. LoadEffect answers null here, not an effect
  // that is not loaded.
  for (int index : {-1, host.GetCount(), host.GetCount() + 100}) {
    EXPECT_EQ(host.GetInfo(index, &info), EFFERR_BADINDEX) << index;
    EXPECT_EQ(host.LoadEffect(index), nullptr) << index;
  }
}

TEST_F(EffectHost, AnAppliedModulePassesItsArgumentsAndResultsThrough) {
  kv::test::ScopedWindowManager windows;
  CMAudioEffectHost host(nullptr);
  // Drops the events of the host's scan, so that what follows belongs to the loaded effect alone.
  events.clear();
  std::unique_ptr<CMAudioEffect> effect(host.LoadEffect(2));
  ASSERT_TRUE(effect);
  EXPECT_EQ(EventsOf("good.afx"), (std::vector<std::string>{"LibMain", "INIT"}));

  // Made-up addresses that must not be read through; they serve to be recognised in the log. The
  // owner 0x123 appears there as 291.
  auto* stream = reinterpret_cast<PAVISTREAM>(0x1000);
  auto* buffer = reinterpret_cast<void*>(0x2000);
  HWND owner = WordToHandle<HWND>(0x123);
  LONG cb = 262144;
  prepareAnswer = EFFERR_CANCELLED;  // a dialog left with Cancel
  EXPECT_EQ(effect->Prepare(stream, 10, 20, &cb, owner), EFFERR_CANCELLED);
  EXPECT_EQ(cb, 4096);  // the module lowered it
  startAnswer = EFFERR_READ;
  // MAKELONG puts 0x400 in the low word and 0x123 in the high word, which the module logs as
  // 01230400.
  EXPECT_EQ(effect->Start(stream, 10, 20, buffer, 4096, static_cast<DWORD>(MAKELONG(0x400, 0x123)), 0x77), EFFERR_READ);
  // Destroying the effect unloads the module, so this must come before the comparison that expects
  // QUIT and WEP.
  effect.reset();
  EXPECT_EQ(EventsOf("good.afx"),
            (std::vector<std::string>{"LibMain", "INIT", "PREPARE 0x1000 10 20 262144 291",
                                      "START 0x1000 10 20 0x2000 4096 01230400 77", "QUIT", "WEP"}));
  EXPECT_EQ(GetModuleHandle("good.afx"), nullptr);
}

TEST_F(EffectHost, MissingEntriesAnswerFourAndUnloadedModulesThree) {
  CMAudioEffectHost host(nullptr);
  // norun.afx loads but has no PREPARE or START, which answers differently from a module that is
  // not loaded at all.
  std::unique_ptr<CMAudioEffect> norun(host.LoadEffect(4));
  ASSERT_TRUE(norun);
  EXPECT_TRUE(norun->IsLoaded());
  LONG cb = 1000;
  EXPECT_EQ(norun->Prepare(nullptr, 0, 0, &cb, nullptr), EFFERR_NOENTRY);
  EXPECT_EQ(norun->Start(nullptr, 0, 0, nullptr, 0, 0, 0), EFFERR_NOENTRY);

  // In turn a file that is no shared object, one that does not exist, and one whose name is too
  // long for the record.
  for (std::string path : {std::string(KV_AFX_FIXTURES) + "/notelf.afx", std::string(KV_AFX_FIXTURES) + "/gone.afx",
                           std::string(KV_AFX_FIXTURES) + "/longmodulename.afx"}) {
    CMAudioEffect effect(path.c_str());
    EFFECTINFO info{};
    EXPECT_FALSE(effect.IsLoaded()) << path;
    EXPECT_EQ(effect.GetInfo(&info), EFFERR_NOTLOADED) << path;
    EXPECT_EQ(effect.Prepare(nullptr, 0, 0, &cb, nullptr), EFFERR_NOTLOADED);
    EXPECT_EQ(effect.Start(nullptr, 0, 0, nullptr, 0, 0, 0), EFFERR_NOTLOADED);
  }
}

TEST_F(EffectHost, ModulesComeFromTheProgramDirectoryOnly) {
  // Neither the current folder nor a path elsewhere brings a module in.
  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back below once the host and the
  // effect are gone.
  fs::current_path(KV_AFX_ELSEWHERE);
  {
    CMAudioEffectHost host(nullptr);
    const std::vector<std::string> names = Names(host);
    EXPECT_EQ(std::find(names.begin(), names.end(), "away.afx"), names.end());
    CMAudioEffect away((std::string(KV_AFX_ELSEWHERE) + "/away.afx").c_str());
    EXPECT_FALSE(away.IsLoaded());
  }
  fs::current_path(previous);
  EXPECT_TRUE(EventsOf("away.afx").empty());

  TempDir empty;
  // Replaces the fixture's directory until the end of the test. It is declared after the folder it
  // points to, and so is destroyed first.
  kv::test::ScopedProgramDirectory none(empty.path().string());
  CMAudioEffectHost host(nullptr);
  EXPECT_EQ(host.GetCount(), 0);
}

TEST_F(EffectHost, EndingRemovesOnlyThisProcesssEffectOutputs) {
  // Two files in the private temporary directory that differ in prefix: the host clears away
  // "~afx" names and leaves "~str" ones, which is why the test removes the second itself.
  const std::string mine = kv::CreateTempFile("afx", ".wav");
  const std::string other = kv::CreateTempFile("str", ".avi");
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(other.empty());
  TempDir elsewhere;
  const std::string foreign = elsewhere / "~afx0001.wav";
  std::ofstream(foreign) << "x";
  { CMAudioEffectHost host(nullptr); }
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(kv::FindFiles(kv::TempDirectory(), "~afx*").empty());  // its probe name is gone too
  fs::remove(other);
}

// The real program directory: Reverse applied through the host as the audio stream applies it.
TEST(EffectHostReal, ReverseThroughTheHostEqualsSox) {
  kv::test::ScopedWindowManager windows;
  CMAudioEffectHost host(nullptr);
  int index = -1;
  // Looks the effect up by name, since its index depends on what else the directory holds.
  for (int i = 0; i < host.GetCount(); ++i) {
    EFFECTINFO info{};
    host.GetInfo(i, &info);
    EXPECT_EQ(std::string(info.szFile).find("good"), std::string::npos);  // no fixture is listed
    if (std::strcmp(info.szName, "Reverse") == 0) index = i;
  }
  ASSERT_GE(index, 0);

  TempDir dir;
  const std::string wav = dir / "in.wav";
  MakeWav(wav, 22050, 2, 16, 1.0);
  Ref<IAVIStream> clip(OpenEditable(wav));
  std::unique_ptr<CMAudioEffect> effect(host.LoadEffect(index));
  ASSERT_TRUE(effect);
  LONG cb = 262144;
  // Sized before Prepare, which lowers cb to 32768, so the buffer is larger than Start needs.
  Bytes buffer(static_cast<size_t>(cb));
  ProgressRecorder progress;
  ASSERT_EQ(effect->Prepare(clip, 2000, 15000, &cb, nullptr), EFFERR_OK);
  EXPECT_EQ(cb, 32768);
  ASSERT_EQ(effect->Start(clip, 2000, 15000, buffer.data(), cb, progress.Notify(), 5), EFFERR_OK);
  // A frame is 4 bytes (two channels of 16 bits), so a buffer holds 8192 frames: 8192 of 15000 is
  // 54.6 percent, shown as 55, and the second buffer finishes the range.
  EXPECT_EQ(progress.Percents(), (std::vector<int>{0, 55, 100, 100}));

  const std::string reversed = dir / "r.wav";
  // The -D option turns dithering off, without which the bytes could not be compared exactly.
  Must("sox -D " + Quote(wav) + " " + Quote(reversed) + " trim 2000s 15000s reverse");
  const Bytes all = SoxData(wav), mid = SoxData(reversed), result = ReadAll(clip);
  // Stops the test on a different length, because the comparisons below would otherwise run past
  // the end of a shorter result.
  ASSERT_EQ(result.size(), all.size());
  // The 2000 frames before the range take 8000 bytes and must be unchanged. The reversed 15000
  // frames fill the next 60000 bytes, and from byte 68000 on the sound is the original again.
  EXPECT_TRUE(std::equal(all.begin(), all.begin() + 8000, result.begin()));
  EXPECT_TRUE(std::equal(mid.begin(), mid.end(), result.begin() + 8000));
  EXPECT_TRUE(std::equal(all.begin() + 8000 + mid.size(), all.end(), result.begin() + 8000 + mid.size()));
}

}  // namespace
