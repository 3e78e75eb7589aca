// Small pieces of the component object rules that the handlers' objects share.
#pragma once

#include "platform/com/com.h"

namespace kv::handler {

// QueryInterface of an object that answers IUnknown and `iid` with itself (with an AddRef).
template <class Interface>
HRESULT QuerySelf(Interface* self, REFIID iid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == iid) {
    *ppv = self;
    self->AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Hands out interface riid of a new object that nobody references yet: the object is deleted
// again when it refuses riid.
template <class Object>
HRESULT HandOut(Object* object, REFIID riid, LPVOID* ppv) {
  object->AddRef();
  HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

}  // namespace kv::handler
