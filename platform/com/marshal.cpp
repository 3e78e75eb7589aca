/*
 * Marshals interfaces within one process by writing a pointer, with a counted reference behind it,
 * into a stream packet. A process-wide table counts the packets outstanding for each pointer.
 * Unmarshaling and releasing first check the packet's header and then that table, and only then
 * turn the number back into a pointer. A normal packet is spent by one unmarshal, while a table
 * packet lasts until its data is released.
 */
#include "platform/com/marshal.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

constexpr DWORD kPacketMagic = 0x4D53564B;  // "KVSM"

struct Packet {
  DWORD magic;
  // The pointer in object has meaning only in the address space of this process, so readPacket
  // rejects a packet with another id.
  DWORD process;
  DWORD flags;
  DWORD reserved;
  uint64_t object;  // the marshaled interface
  IID iid;
};

// The interfaces standard packets hold a reference to, with the number of such packets: only
// those are ever unmarshaled or released, whatever a stream says.
struct Outstanding {
  std::mutex mutex;
  std::map<uint64_t, int> packets;

  void Add(uint64_t object) {
    std::lock_guard lock(mutex);
    ++packets[object];
  }
  // Gives up one packet's claim; on true the caller owns that packet's reference and must release
  // it. An object marshaled twice has count 2, so two calls succeed and a third returns false.
  bool Take(uint64_t object) {
    std::lock_guard lock(mutex);
    auto it = packets.find(object);
    if (it == packets.end()) return false;
    if (--it->second == 0) packets.erase(it);
    return true;
  }
  bool Holds(uint64_t object) {
    std::lock_guard lock(mutex);
    return packets.count(object) != 0;
  }
};

Outstanding& outstanding() {
  static auto* o = new Outstanding;
  return *o;
}

HRESULT readPacket(LPSTREAM stm, Packet& p) {
  if (!stm) return E_INVALIDARG;
  ULONG got = 0;
  // Reads from the current position, so the caller must have moved the stream back to the start of
  // the packet. The bytes are consumed even when the packet is then rejected.
  HRESULT hr = stm->Read(&p, sizeof p, &got);
  if (FAILED(hr)) return hr;
  if (got != sizeof p) return STG_E_READFAULT;
  if (p.magic != kPacketMagic || p.process != static_cast<DWORD>(getpid())) return E_INVALIDARG;
  return S_OK;
}

// Holds its object, if given one, until its own last Release. Packets carry their own references,
// so they outlive the marshaler that wrote them.
class StandardMarshal final : public IMarshal {
 public:
  explicit StandardMarshal(LPUNKNOWN object) : object_(object) {
    if (object_) object_->AddRef();
  }

  STDMETHODIMP QueryInterface(REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMarshal) {
      *ppv = static_cast<IMarshal*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because the members are gone after delete.
    ULONG n = --refs_;
    if (n == 0) {
      if (object_) object_->Release();
      delete this;
    }
    return n;
  }

  STDMETHODIMP GetUnmarshalClass(REFIID, LPVOID, DWORD, LPVOID, DWORD, CLSID* pCid) override {
    if (!pCid) return E_POINTER;
    *pCid = CLSID_StdMarshal;
    return S_OK;
  }
  STDMETHODIMP GetMarshalSizeMax(REFIID, LPVOID, DWORD, LPVOID, DWORD, DWORD* pSize) override {
    if (!pSize) return E_POINTER;
    *pSize = sizeof(Packet);
    return S_OK;
  }
  STDMETHODIMP MarshalInterface(LPSTREAM pStm, REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID,
                                DWORD mshlflags) override {
    if (!pStm) return E_INVALIDARG;
    if (dwDestContext != MSHCTX_INPROC) return E_FAIL;
    LPUNKNOWN source = pv ? static_cast<LPUNKNOWN>(pv) : object_;
    if (!source) return E_INVALIDARG;
    LPUNKNOWN itf = nullptr;
    // The reference this takes is the one the packet will carry; the failure path below has to
    // give it back.
    HRESULT hr = source->QueryInterface(riid, reinterpret_cast<LPVOID*>(&itf));
    if (FAILED(hr)) return hr;
    Packet p{kPacketMagic, static_cast<DWORD>(getpid()), mshlflags, 0, reinterpret_cast<uintptr_t>(itf), riid};
    ULONG put = 0;
    hr = pStm->Write(&p, sizeof p, &put);
    // A stream may report success for a short write, which would leave a packet that cannot be
    // read back.
    if (SUCCEEDED(hr) && put != sizeof p) hr = STG_E_WRITEFAULT;
    if (FAILED(hr)) {
      itf->Release();
      return hr;
    }
    outstanding().Add(p.object);  // the packet owns the reference taken above
    return S_OK;
  }
  STDMETHODIMP UnmarshalInterface(LPSTREAM pStm, REFIID riid, LPVOID* ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Packet p;
    HRESULT hr = readPacket(pStm, p);
    if (FAILED(hr)) return hr;
    // Any flag value other than the two table kinds is handled as a normal packet.
    const bool table = p.flags == MSHLFLAGS_TABLESTRONG || p.flags == MSHLFLAGS_TABLEWEAK;
    // A normal packet is used up here; a table packet stays until ReleaseMarshalData.
    if (table ? !outstanding().Holds(p.object) : !outstanding().Take(p.object)) return CO_E_OBJNOTCONNECTED;
    auto* itf = reinterpret_cast<LPUNKNOWN>(static_cast<uintptr_t>(p.object));
    hr = itf->QueryInterface(riid, ppv);
    // Only after QueryInterface has taken the caller's reference: the packet's may be the last
    // one, and releasing it earlier could destroy the object.
    if (!table) itf->Release();
    return hr;
  }
  STDMETHODIMP ReleaseMarshalData(LPSTREAM pStm) override {
    Packet p;
    HRESULT hr = readPacket(pStm, p);
    if (FAILED(hr)) return hr;
    // Serves table packets and normal ones that were never unmarshaled; either way the packet's
    // claim goes first, then its reference.
    if (!outstanding().Take(p.object)) return CO_E_OBJNOTCONNECTED;
    reinterpret_cast<LPUNKNOWN>(static_cast<uintptr_t>(p.object))->Release();
    return S_OK;
  }
  STDMETHODIMP DisconnectObject(DWORD) override { return S_OK; }

 private:
  ~StandardMarshal() = default;
  LPUNKNOWN object_;
  // Starts at 1, the reference handed to the caller of CoGetStandardMarshal.
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CoGetStandardMarshal(REFIID, LPUNKNOWN pUnk, DWORD, LPVOID, DWORD, LPMARSHAL* ppMarshal) {
  if (!ppMarshal) return E_POINTER;
  *ppMarshal = new StandardMarshal(pUnk);
  return S_OK;
}
