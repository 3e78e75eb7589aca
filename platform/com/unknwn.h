// The base interfaces: IUnknown and IClassFactory, as abstract classes whose virtual functions are
// the platform's methods in slot order.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI KVAPI HRESULT STDMETHODCALLTYPE
#define STDAPI_(type) KVAPI type STDMETHODCALLTYPE
#define PURE = 0

inline constexpr IID IID_IUnknown = MakeOleGuid(0x00000000);
inline constexpr IID IID_IClassFactory = MakeOleGuid(0x00000001);

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, LPVOID* ppvObj) PURE;
  STDMETHOD_(ULONG, AddRef)() PURE;
  STDMETHOD_(ULONG, Release)() PURE;

 protected:
  ~IUnknown() = default;  // objects go away through Release only
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
  STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, LPVOID* ppvObject) PURE;
  STDMETHOD(LockServer)(BOOL fLock) PURE;

 protected:
  ~IClassFactory() = default;
};
typedef IClassFactory* LPCLASSFACTORY;

// The two entries every in-process server exports (extern "C", these spellings).
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
typedef HRESULT (*LPFNCANUNLOADNOW)();
#define DLLGETCLASSOBJECT_NAME "DLLGETCLASSOBJECT"
#define DLLCANUNLOADNOW_NAME "DLLCANUNLOADNOW"
