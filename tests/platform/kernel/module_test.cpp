/*
 * Tests loading, finding, using and unloading modules, with small shared objects copied into a
 * temporary program directory. The test modules report their start-up and exit through debug
 * output or counters, so the tests can tell when LibMain and WEP ran and how often. Other tests
 * cover the path rules for loading, which module counts as current, exit at process end, and the
 * start-up and exit hooks. A module linked at build time is checked apart, since it is present
 * without any LoadLibrary call.
 */
#include "platform/kernel/module.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/kernel/kernel.h"
#include "platform/testsupport/debug_seam.h"
#include "platform/testsupport/module_seam.h"
#include "tests/platform/kernel/test_dir.h"

KVAPI int LinkDepAnswer();  // linkdep.so, linked into this program

namespace {

namespace fs = std::filesystem;
using kvtest::TestDir;

// LoadLibrary reports failure as a small number in the handle itself, so tests compare the number:
// above 32 is a loaded module, the rest are error codes.
uintptr_t code(HINSTANCE h) { return reinterpret_cast<uintptr_t>(h); }

// F must match the exported function's real signature, since the cast checks nothing. A missing
// export comes back as null.
template <class F>
F proc(HINSTANCE h, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

// A program directory of the test's own, holding copies of the test modules.
class ModuleTest : public ::testing::Test {
 protected:
  // dir_ is declared before scope_ because scope_ is built from its path. Members are destroyed in
  // reverse, so the program directory setting ends before the directory object does.
  ModuleTest() : scope_(dir_.path()) {}
  // An empty second name keeps the module's own file name. copy_file throws if the target already
  // exists, so a test can copy to a given name once.
  void Copy(const std::string& module, const std::string& as = "") {
    fs::copy_file(std::string(KV_TEST_MODULE_DIR) + "/" + module, dir_ / (as.empty() ? module : as));
  }
  TestDir dir_;
  kv::test::ScopedProgramDirectory scope_;
  kv::test::DebugOutputRecorder debug_;
};

TEST_F(ModuleTest, LoadsByPlatformNameRunsStartUpAndExit) {
  Copy("resmod.so", "ResMod.so");  // the name matches without case
  HINSTANCE h = LoadLibrary("RESMOD.DLL");
  ASSERT_GT(code(h), 32u);
  EXPECT_LT(code(h), 0x10000u);
  auto calls = proc<int (*)()>(h, "ResModLibMainCalls");
  auto instance = proc<HINSTANCE (*)()>(h, "ResModLibMainInstance");
  ASSERT_NE(calls, nullptr);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(instance(), h);

  // Loading again counts a use and keeps the handle; start-up does not run again.
  EXPECT_EQ(LoadLibrary("resmod"), h);
  EXPECT_EQ(LoadLibrary((dir_ / "ResMod.so").c_str()), h);
  EXPECT_EQ(GetModuleUsage(h), 3);
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(GetModuleHandle("RESMOD"), h);
  EXPECT_EQ(GetModuleHandle("resmod.dll"), h);

  char path[512];
  int n = GetModuleFileName(h, path, sizeof path);
  EXPECT_EQ(std::string(path, n), fs::canonical(dir_ / "ResMod.so").string());
  char small[8];
  // The result is cut to fit: eight bytes hold seven characters and the NUL, and the NUL is not
  // counted.
  EXPECT_EQ(GetModuleFileName(h, small, sizeof small), 7);
  EXPECT_EQ(std::string(small), std::string(path).substr(0, 7));

  FreeLibrary(h);
  FreeLibrary(h);
  // Three loads need three frees. After two, one use is left and WEP must not have run.
  EXPECT_EQ(debug_.All(), "");
  FreeLibrary(h);
  EXPECT_EQ(debug_.All(), "resmod WEP 1\n");
  EXPECT_EQ(GetModuleHandle("RESMOD"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "ResModLibMainCalls"), nullptr);
  EXPECT_EQ(GetModuleFileName(h, path, sizeof path), 0);
  FreeLibrary(h);  // a stale handle does nothing

  // Loaded afresh, the module starts again with fresh data.
  HINSTANCE again = LoadLibrary("RESMOD.DLL");
  ASSERT_GT(code(again), 32u);
  EXPECT_EQ(proc<int (*)()>(again, "ResModLibMainCalls")(), 1);
  FreeLibrary(again);
}

TEST_F(ModuleTest, ErrorValues) {
  Copy("resmod.so");
  Copy("failmod.so");
  dir_.Write("text.so", "this is not a shared object\n");
  std::string elf = TestDir::ReadFile(std::string(KV_TEST_MODULE_DIR) + "/resmod.so");
  dir_.Write("cut.so", elf.substr(0, 200));  // a header that promises more than the file holds
  std::string exec = elf;
  // Byte 16 is the low byte of the file type in a little-endian ELF header.
  exec[16] = 2;  // ET_EXEC
  dir_.Write("exec.so", exec);
  TestDir elsewhere;
  fs::copy_file(dir_ / "resmod.so", elsewhere / "outside.so");
  // The link sits in the program directory but its target does not. The load is refused, so the
  // resolved path decides and not the place of the link.
  fs::create_symlink(elsewhere / "outside.so", dir_ / "link.so");

  struct Case {
    std::string name;
    // Zero means that the load is expected to succeed. The last case leaves the directory through
    // ".." and comes back into it, so its resolved path is allowed, while relative names with a
    // folder part are refused.
    uintptr_t code;
  } cases[] = {
      {"MISSING.DLL", LOADERR_FILENOTFOUND},
      {"", LOADERR_FILENOTFOUND},
      {dir_ / "missing.so", LOADERR_FILENOTFOUND},
      {"TEXT.DLL", LOADERR_INVALIDFORMAT},
      {"EXEC.DLL", LOADERR_INVALIDFORMAT},
      {"CUT.DLL", LOADERR_LOADFAILED},
      {"FAILMOD.DLL", LOADERR_LOADFAILED},
      {elsewhere / "outside.so", LOADERR_ACCESSDENIED},
      {"LINK.DLL", LOADERR_ACCESSDENIED},
      {"sub/resmod.so", LOADERR_ACCESSDENIED},
      {"../resmod.so", LOADERR_ACCESSDENIED},
      {dir_.path() + "/../" + fs::path(dir_.path()).filename().string() + "/resmod.so", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HINSTANCE h = LoadLibrary(c.name.c_str());
    if (c.code == 0) {
      EXPECT_GT(code(h), 32u);
      FreeLibrary(h);
    } else {
      EXPECT_EQ(code(h), c.code);
    }
  }
  EXPECT_EQ(code(LoadLibrary(nullptr)), LOADERR_FILENOTFOUND);
  // A failed start-up leaves nothing behind and runs no exit.
  EXPECT_EQ(GetModuleHandle("FAILMOD"), nullptr);
  // failmod does have a WEP that would print this text, so its absence shows that the exit was
  // skipped.
  EXPECT_EQ(debug_.All().find("failmod WEP"), std::string::npos);
}

TEST_F(ModuleTest, AllowedFolderAcceptsAbsolutePathsOnly) {
  TestDir plugins;
  fs::copy_file(std::string(KV_TEST_MODULE_DIR) + "/resmod.so", plugins / "fxtest.eff");
  std::string path = plugins / "FXTEST.EFF";  // the extension stays; the name matches without case
  EXPECT_EQ(code(LoadLibrary(path.c_str())), LOADERR_ACCESSDENIED);
  EXPECT_FALSE(kv::AllowModuleFolder(plugins / "missing"));
  // The same path that was denied above loads once its folder is allowed.
  ASSERT_TRUE(kv::AllowModuleFolder(plugins.path()));
  HINSTANCE h = LoadLibrary(path.c_str());
  EXPECT_GT(code(h), 32u);
  EXPECT_EQ(code(LoadLibrary("FXTEST.EFF")), LOADERR_FILENOTFOUND);  // bare names: program directory only
  FreeLibrary(h);
}

TEST_F(ModuleTest, ExportsAreTheModulesOwn) {
  Copy("usesdep.so");
  Copy("linkdep2.so");
  HINSTANCE h = LoadLibrary("USESDEP.DLL");
  ASSERT_GT(code(h), 32u);
  auto answer = proc<int (*)()>(h, "UsesDepAnswer");
  ASSERT_NE(answer, nullptr);
  // The module adds 1 to the 42 returned by the library it links, which proves that the dependency
  // was resolved from the program directory.
  EXPECT_EQ(answer(), 43);
  // The library it links has these; the module itself has none.
  EXPECT_EQ(GetProcAddress(h, "LinkDepAnswer"), nullptr);
  // linkdep2 does export a LibMain. A plain dlsym on the handle also searches linked libraries and
  // would find it, so GetProcAddress has to rule out symbols from other modules.
  EXPECT_EQ(GetProcAddress(h, "LibMain"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "Missing"), nullptr);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(GetProcAddress(h, nullptr), nullptr);

  // The linked library registered itself when it was loaded, and ran its own start-up once.
  HINSTANCE dep = GetModuleHandle("LINKDEP2.DLL");
  ASSERT_NE(dep, nullptr);
  EXPECT_NE(dep, h);
  EXPECT_EQ(debug_.All(), "linkdep2 LibMain\n");
  ASSERT_NE(GetProcAddress(dep, "LinkDepAnswer"), nullptr);
  EXPECT_EQ(proc<int (*)()>(dep, "LinkDepAnswer")(), 42);
  // Loading it by name counts a use of the same module.
  EXPECT_EQ(LoadLibrary("LINKDEP2.DLL"), dep);
  // This gives back only the use added by the LoadLibrary call above; the library stays because
  // the other module still links it.
  FreeLibrary(dep);

  // Unloading the module unloads what it linked, which exits as it goes.
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandle("LINKDEP2.DLL"), nullptr);
  EXPECT_EQ(debug_.All(), "linkdep2 LibMain\nlinkdep2 WEP free\n");
}

TEST(LinkedModule, RegisteredBeforeMainAndFoundByName) {
  EXPECT_EQ(LinkDepAnswer(), 42);
  kv::test::ScopedProgramDirectory scope(KV_TEST_MODULE_DIR);
  HINSTANCE dep = GetModuleHandle("LINKDEP.DLL");
  ASSERT_NE(dep, nullptr);
  // Being linked into the program counts as one use, before any load by name.
  EXPECT_EQ(GetModuleUsage(dep), 1);
  EXPECT_EQ(LoadLibrary("LINKDEP.DLL"), dep);
  EXPECT_EQ(GetModuleUsage(dep), 2);
  FreeLibrary(dep);
  EXPECT_EQ(GetModuleUsage(dep), 1);
  FreeLibrary(dep);  // a linked module stays
  EXPECT_EQ(GetModuleHandle("LINKDEP.DLL"), dep);
  kv::ModuleState* state = kv::ModuleStateOf(dep);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->name, "linkdep.so");
  EXPECT_EQ(state->instance, dep);
}

TEST(MainProgram, HasAnInstanceAndIsCurrentByDefault) {
  HINSTANCE self = GetModuleHandle(nullptr);
  EXPECT_GT(code(self), 32u);
  EXPECT_EQ(kv::CurrentModule()->instance, self);
  EXPECT_EQ(KV_THIS_MODULE()->instance, self);
  char path[4096];
  ASSERT_GT(GetModuleFileName(nullptr, path, sizeof path), 0);
  EXPECT_EQ(std::string(path), fs::canonical("/proc/self/exe").string());
  // The program directory is the kernel library's folder, whatever the current directory.
  EXPECT_TRUE(fs::exists(kv::test::RealProgramDirectory() + "/libkvkernel.so"));
}

TEST_F(ModuleTest, ExportedEntriesMakeTheirModuleCurrent) {
  Copy("resmod.so");
  HINSTANCE h = LoadLibrary("RESMOD.DLL");
  ASSERT_GT(code(h), 32u);
  HINSTANCE self = GetModuleHandle(nullptr);
  // ResModCurrentInstance enters its module first and so sees itself as current. ResModOwnInstance
  // asks for its own state and does not depend on what is current.
  EXPECT_EQ(proc<HINSTANCE (*)()>(h, "ResModCurrentInstance")(), h);
  EXPECT_EQ(proc<HINSTANCE (*)()>(h, "ResModOwnInstance")(), h);
  EXPECT_EQ(kv::CurrentModule()->instance, self);  // restored on return
  {
    kv::ModuleScope outer(kv::ModuleStateOf(h));
    EXPECT_EQ(kv::CurrentModule()->instance, h);
    {
      // A null handle stands for the main program, and leaving the inner scope brings back the
      // outer module, not the program.
      kv::ModuleScope inner(kv::ModuleStateOf(nullptr));
      EXPECT_EQ(kv::CurrentModule()->instance, self);
    }
    EXPECT_EQ(kv::CurrentModule()->instance, h);
  }
  char buf[32];
  // The function looks up string 15 in whatever module is current, so a result of 7, the length of
  // "Fifteen", shows that its entry macro took effect.
  EXPECT_EQ(proc<int (*)(UINT, char*, int)>(h, "ResModLoadOwnString")(15, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Fifteen");
  // The class library's slot.
  int app = 0;
  kv::ModuleStateOf(h)->appObject = &app;
  EXPECT_EQ(kv::ModuleStateOf(h)->appObject, &app);
  FreeLibrary(h);
  EXPECT_EQ(kv::ModuleStateOf(h), nullptr);
}

// Runs in a forked child because the exit path can only be seen by really ending a process. The
// child's debug output goes to stderr, which is tied to a pipe that the parent reads.
TEST(ModuleExit, ProcessExitEndsModulesStillLoaded) {
  TestDir dir;
  fs::copy_file(std::string(KV_TEST_MODULE_DIR) + "/resmod.so", dir / "resmod.so");
  kv::test::ScopedProgramDirectory scope(dir.path());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 2);  // the default debug output
    close(fds[0]);
    close(fds[1]);
    // _exit skips the exit handlers, and status 3 tells a failed load from a normal end.
    if (reinterpret_cast<uintptr_t>(LoadLibrary("RESMOD.DLL")) <= 32) _exit(3);
    exit(0);
  }
  // The parent must close its own write end, or read would never report the end of the data.
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained, so the child cannot block on a full pipe while the
  // parent waits for it.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // WEP receives 0 at process exit, against 1 when FreeLibrary unloads the module.
  EXPECT_NE(out.find("resmod WEP 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("linkdep WEP exit\n"), std::string::npos) << out;
}

// Start-up hooks run after LibMain and may fail the load; exit hooks run before WEP.
std::vector<std::string>* hookLog = nullptr;
bool failStartup = false;
// Logs "start 1" if the module being started is already current, otherwise "start 0". Returning
// false makes the load fail. Other modules are left out of the log and pass.
bool startupHook(kv::ModuleState& s) {
  if (hookLog && s.name == "resmod.so") hookLog->push_back("start " + std::to_string(kv::CurrentModule() == &s));
  return !(failStartup && s.name == "resmod.so");
}
void exitHook(kv::ModuleState& s) {
  if (hookLog && s.name == "resmod.so") hookLog->push_back("exit " + std::to_string(kv::CurrentModule() == &s));
}

TEST_F(ModuleTest, StartupAndExitHooks) {
  std::vector<std::string> log;
  hookLog = &log;
  // The static initializer registers the hooks once per process, so repeating the test does not
  // log each event twice.
  static bool added = [] {
    kv::AddModuleHooks(startupHook, exitHook);
    return true;
  }();
  (void)added;
  Copy("resmod.so");
  HINSTANCE h = LoadLibrary("RESMOD.DLL");
  ASSERT_GT(code(h), 32u);
  FreeLibrary(h);
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "exit 1"}));
  EXPECT_EQ(debug_.All(), "resmod WEP 1\n");

  failStartup = true;
  log.clear();
  EXPECT_EQ(code(LoadLibrary("RESMOD.DLL")), LOADERR_LOADFAILED);
  // There is no "exit 1" here: a start-up refused by a hook does not run the exit hook.
  EXPECT_EQ(log, (std::vector<std::string>{"start 1"}));
  EXPECT_EQ(GetModuleHandle("RESMOD"), nullptr);
  // The hooks stay registered, so both globals are reset before log goes out of scope; a later
  // load would otherwise write through a dangling pointer.
  failStartup = false;
  hookLog = nullptr;
}

}  // namespace
