/*
 * Exercises CoCreateInstance against its two sources of classes: class objects registered by the
 * running program, and server libraries named in the registry under the class's InprocServer32
 * key. The fixture gives each test a reset registry and its own program directory; a test
 * typically installs a built server there, registers a path and creates an object. Objects must be
 * released before CoFreeUnusedLibraries, since a server with a live object stays loaded.
 */
#include "platform/com/compobj.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/com/registry.h"
#include "platform/testsupport/com_seam.h"
#include "platform/testsupport/module_seam.h"
#include "tests/platform/com/fake_server.h"
#include "tests/platform/com/temp_dir.h"

namespace {

// A class object that lives in the test itself.
class LocalFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Never deletes: the factory is a local variable of the test, and refs starts at 1 for the
  // test's own hold on it.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  // Hands out the factory itself as the new object, so a single counter shows both object and
  // factory references.
  STDMETHODIMP CreateInstance(LPUNKNOWN, REFIID riid, LPVOID* ppv) override {
    ++created;
    return QueryInterface(riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  ULONG refs = 1;
  int created = 0;
};

class ComCreation : public ::testing::Test {
 protected:
  void SetUp() override { kv::test::ResetRegistry(); }
  void TearDown() override {
    // Runs while the program directory still exists, because the fixture's members are destroyed
    // only after TearDown.
    CoFreeUnusedLibraries();
    kv::test::ResetRegistry();
  }
  // Registering again replaces the earlier path, which lets one test go through many paths. It
  // returns void because ASSERT_EQ needs that.
  static void Register(const std::string& server) {
    char clsid[GUID_STRING_LENGTH + 1];
    StringFromGUID2(CLSID_FakeServer, clsid, sizeof clsid);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + clsid + "\\InprocServer32").c_str(), REG_SZ,
                          server.c_str(), 0),
              ERROR_SUCCESS);
  }
  std::string Install(const char* built, const std::string& name) const {
    std::filesystem::copy_file(built, dir / name);
    return dir / name;
  }
  static HRESULT Create(IFakeValue** out) {
    return CoCreateInstance(CLSID_FakeServer, nullptr, CLSCTX_INPROC_SERVER, IID_IFakeValue,
                            reinterpret_cast<LPVOID*>(out));
  }

  kv::test::TempDir dir;
  // Declared after dir because it uses its path; it is also destroyed first, before the directory
  // is removed.
  kv::test::ScopedProgramDirectory program{dir.path()};
};

TEST_F(ComCreation, RegisteredClassObjectsComeFirstAndAreHeldUntilRevoked) {
  LocalFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_FakeServer, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  // One reference is the test's, the other is held by the registration.
  EXPECT_EQ(factory.refs, 2u);
  LPUNKNOWN object = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FakeServer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<LPVOID*>(&object)),
            S_OK);
  EXPECT_EQ(object, &factory);
  EXPECT_EQ(factory.created, 1);
  object->Release();
  EXPECT_EQ(factory.refs, 2u);  // CoCreateInstance gave back its factory reference
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.refs, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  // object still holds the old pointer here, so the null check below shows that a failed creation
  // clears the result.
  EXPECT_EQ(CoCreateInstance(CLSID_FakeServer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<LPVOID*>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ComCreation, LoadsAServerByBareNameAndUnloadsItWhenUnused) {
  Install(KV_FAKE_SERVER_FULL, "fakeserver.so");
  Register("FAKESERVER.SO");  // names match without regard to case
  IFakeValue* value = nullptr;
  ASSERT_EQ(Create(&value), S_OK);
  EXPECT_EQ(value->Value(), 42);
  EXPECT_EQ(kv::test::LoadedComServers(), 1u);
  CoFreeUnusedLibraries();
  EXPECT_EQ(kv::test::LoadedComServers(), 1u);  // an object is still alive
  IFakeValue* second = nullptr;
  ASSERT_EQ(Create(&second), S_OK);
  EXPECT_EQ(kv::test::LoadedComServers(), 1u);  // loaded once
  second->Release();
  value->Release();
  // With both objects gone the server's counts are zero and its DLLCANUNLOADNOW answers S_OK, so
  // this call may unload it.
  CoFreeUnusedLibraries();
  EXPECT_EQ(kv::test::LoadedComServers(), 0u);
}

TEST_F(ComCreation, LoadsServersOnlyFromTheProgramDirectory) {
  std::string inside = Install(KV_FAKE_SERVER_FULL, "fakeserver.so");
  kv::test::TempDir elsewhere;
  std::filesystem::copy_file(KV_FAKE_SERVER_FULL, elsewhere / "fakeserver.so");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::copy_file(KV_FAKE_SERVER_FULL, dir / "sub/fakeserver.so");
  // The link's name lies in the program directory, but its target does not.
  std::filesystem::create_symlink(elsewhere / "fakeserver.so", dir / "link.so");
  // This build lacks DLLGETCLASSOBJECT, so it is found but cannot deliver a class, which has its
  // own error code.
  Install(KV_FAKE_SERVER_NOEXPORT, "noexport.so");
  Install(KV_FAKE_SERVER_FULL, "reelkit.so");

  struct Case {
    std::string registered;
    HRESULT expected;
  };
  // A path passes if it ends up directly in the program directory, even when spelled with "/./".
  // Subdirectories are refused although a working copy lies there, and so is a path that begins
  // with the program directory but climbs out through "..".
  const Case cases[] = {
      {inside, S_OK},
      {dir.path() + "/./fakeserver.so", S_OK},
      {elsewhere / "fakeserver.so", CO_E_DLLNOTFOUND},
      {dir.path() + "/sub/../../" + std::filesystem::path(elsewhere.path()).filename().string() + "/fakeserver.so",
       CO_E_DLLNOTFOUND},
      {"sub/fakeserver.so", CO_E_DLLNOTFOUND},
      {dir / "sub/fakeserver.so", CO_E_DLLNOTFOUND},
      {"link.so", CO_E_DLLNOTFOUND},
      {"missing.so", CO_E_DLLNOTFOUND},
      {"..", CO_E_DLLNOTFOUND},
      {"noexport.so", CO_E_ERRORINDLL},
      {"REELKIT.DLL", S_OK},  // the platform's name of a module
      {"reelkit", S_OK},
  };
  for (const Case& c : cases) {
    Register(c.registered);
    IFakeValue* value = nullptr;
    EXPECT_EQ(Create(&value), c.expected) << c.registered;
    // Releasing and unloading in each round keeps a server loaded by one case from satisfying the
    // next.
    if (value) value->Release();
    CoFreeUnusedLibraries();
  }
  EXPECT_EQ(kv::test::LoadedComServers(), 0u);
}

TEST_F(ComCreation, UnregisteredClassesFail) {
  // Starts as a non-null dummy, never dereferenced, so that the null afterwards must come from the
  // failed call.
  IFakeValue* value = reinterpret_cast<IFakeValue*>(1);
  EXPECT_EQ(Create(&value), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(value, nullptr);
  Register("");
  EXPECT_EQ(Create(&value), REGDB_E_CLASSNOTREG);
}

}  // namespace
