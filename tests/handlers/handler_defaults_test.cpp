// What both handler modules answer alike: the IAVIFile and IAVIStream operations neither
// supports, slot by slot, and the class factory's rules for unloading the module.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/com.h"
#include "platform/kernel/module.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using namespace handlertest;

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// environment and deletes it.
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HandlerEnvironment);

// One row for each handler module, so that both go through the same checks.
struct Handler {
  const char* module;
  CLSID clsid;
  const char* newFile;  // a name the handler creates
  UINT createMode;
};

const Handler kHandlers[] = {
    {"reelkit.so", MakeOleGuid(0x00028900), "new.flm", OF_CREATE | OF_WRITE},
    {"sequence.so", MakeOleGuid(0x00028904), "new000.bmp", OF_CREATE | OF_READWRITE},
};

constexpr DWORD kChunk = mmioFOURCC('J', 'U', 'N', 'K');

// The reserved operations are called through member pointers of the interface. Since these are
// dispatched virtually, each call lands in the object's own slot, and an operation placed in the
// wrong slot would give another answer.
TEST(HandlerDefaults, OperationsNeitherHandlerSupports) {
  using FileSlot = HRESULT (IAVIFile::*)();
  using StreamSlot = HRESULT (IAVIStream::*)();
  for (const Handler& h : kHandlers) {
    SCOPED_TRACE(h.module);
    TempDir dir;
    PAVIFILE file = nullptr;
    // No class is named, so AVIFileOpen itself has to find the handler for the new file.
    ASSERT_EQ(AVIFileOpen(&file, (dir / h.newFile).c_str(), h.createMode, nullptr), AVIERR_OK);
    AVISTREAMINFO si{};
    si.fccType = streamtypeVIDEO;
    si.dwScale = 1;
    si.dwRate = 15;
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(file->CreateStream(&stream, &si), AVIERR_OK);

    char data[8] = {};
    LONG size = sizeof data;
    EXPECT_EQ(file->Save((dir / "copy.avi").c_str(), nullptr, nullptr), AVIERR_UNSUPPORTED);
    EXPECT_EQ(file->WriteData(kChunk, data, size), AVIERR_UNSUPPORTED);
    EXPECT_EQ(file->ReadData(kChunk, data, &size), AVIERR_UNSUPPORTED);
    // EndRecord is the exception among these file calls: it succeeds instead of being refused.
    EXPECT_EQ(file->EndRecord(), AVIERR_OK);
    for (FileSlot slot :
         {&IAVIFile::Reserved1, &IAVIFile::Reserved2, &IAVIFile::Reserved3, &IAVIFile::Reserved4, &IAVIFile::Reserved5})
      EXPECT_EQ((file->*slot)(), AVIERR_UNSUPPORTED);

    EXPECT_EQ(stream->Create(0, 0), AVIERR_UNSUPPORTED);
    EXPECT_EQ(stream->Delete(0, 1), AVIERR_UNSUPPORTED);
    EXPECT_EQ(stream->ReadData(kChunk, data, &size), AVIERR_UNSUPPORTED);
    EXPECT_EQ(stream->WriteData(kChunk, data, size), AVIERR_UNSUPPORTED);
    for (StreamSlot slot : {&IAVIStream::Reserved1, &IAVIStream::Reserved2, &IAVIStream::Reserved3,
                            &IAVIStream::Reserved4, &IAVIStream::Reserved5})
      EXPECT_EQ((stream->*slot)(), AVIERR_UNSUPPORTED);

    // The handler's own operations still answer in their slots.
    AVISTREAMINFO got{};
    EXPECT_EQ(stream->Info(&got, sizeof got), AVIERR_OK);
    EXPECT_EQ(got.fccType, streamtypeVIDEO);
    AVIFILEINFO fi{};
    EXPECT_EQ(file->Info(&fi, sizeof fi), AVIERR_OK);
    // The stream counts as soon as it is created, although no frame has been written.
    EXPECT_EQ(fi.dwStreams, 1u);
    stream->Release();
    file->Release();
  }
}

// The module may unload only when no factory, object or lock is left. The steps drop these holds
// one at a time and ask the module's own exports after each stage.
TEST(HandlerDefaults, FactoriesLockAndUnloadTheirModule) {
  for (const Handler& h : kHandlers) {
    SCOPED_TRACE(h.module);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(h.clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<LPVOID*>(&factory)),
              S_OK);
    // GetModuleHandle adds no reference, so looking the module up does not keep it loaded for the
    // final check.
    HINSTANCE module = GetModuleHandle(h.module);
    ASSERT_NE(module, nullptr);
    // Both function pointers are good only while the module is loaded, so their last use comes
    // before CoFreeUnusedLibraries.
    auto canUnload =
        reinterpret_cast<LPFNCANUNLOADNOW>(reinterpret_cast<void*>(GetProcAddress(module, "DLLCANUNLOADNOW")));
    auto getClass =
        reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module, "DLLGETCLASSOBJECT")));
    ASSERT_TRUE(canUnload && getClass);

    // The factory answers for IUnknown and IClassFactory only, and is counted while held.
    LPUNKNOWN unknown = nullptr;
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, reinterpret_cast<LPVOID*>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<LPUNKNOWN>(factory));
    unknown->Release();
    // The pointer starts as non-null so that finding null afterwards proves the refusal cleared
    // it.
    LPVOID none = &none;
    EXPECT_EQ(factory->QueryInterface(IID_IAVIFile, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    // A file object keeps the module too, until its last reference goes.
    PAVIFILE file = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IAVIFile, reinterpret_cast<LPVOID*>(&file)), S_OK);
    // The lock is taken before the factory and file are released, leaving it as the one hold still
    // open when canUnload is asked.
    factory->LockServer(TRUE);
    factory->Release();
    file->Release();
    EXPECT_EQ(canUnload(), S_FALSE);  // locked
    ASSERT_EQ(getClass(h.clsid, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory)), S_OK);
    // This is a newly obtained factory, not the one that took the lock: locks are counted for the
    // module, so another factory can undo them.
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // A refused interface leaves no factory behind.
    none = &none;
    EXPECT_EQ(getClass(h.clsid, IID_IAVIStream, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    // A null result pointer is reported as an error rather than written through.
    EXPECT_EQ(getClass(h.clsid, IID_IClassFactory, nullptr), E_POINTER);
    CoFreeUnusedLibraries();
    // The module is gone only because each hold was given back; one missed Release above would
    // keep it loaded here.
    EXPECT_EQ(GetModuleHandle(h.module), nullptr);
  }
}

}  // namespace
