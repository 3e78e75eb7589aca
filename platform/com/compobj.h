// In-process object creation: class objects registered by running code, and in-process servers
// found through the registry ("CLSID\{...}\InprocServer32") in the program directory.
#pragma once

#include "platform/com/unknwn.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1

// The class object of rclsid, asked for riid. Registered class objects come first; then the
// registry's InprocServer32 module, which is loaded only from the program directory (a bare
// module name is looked up there). REGDB_E_CLASSNOTREG without a registration,
// CO_E_DLLNOTFOUND when the module is missing or lies elsewhere, CO_E_ERRORINDLL when it lacks
// DLLGETCLASSOBJECT.
STDAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
// A new object of rclsid through its class factory.
STDAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// Makes a class object of this process answer for rclsid; *lpdwRegister gets the cookie that
// CoRevokeClassObject takes. The object is held (AddRef) until revoked.
STDAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
STDAPI CoRevokeClassObject(DWORD dwRegister);
// Unloads every loaded server module whose DLLCANUNLOADNOW answers S_OK.
STDAPI_(void) CoFreeUnusedLibraries(void);
