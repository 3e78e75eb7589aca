// In-process marshaling: the stream interface that marshaling writes to, IMarshal, and the
// standard marshaler. Everything lives in one process here, so a marshaled interface is carried
// by reference; a packet can be unmarshaled only in the process that made it, and only while the
// reference it carries is outstanding.
#pragma once

#include "platform/com/unknwn.h"

// Where the unmarshaling side lives.
#define MSHCTX_LOCAL 0             // another process of this machine (16-bit Windows: one address space)
#define MSHCTX_NOSHAREDMEM 1       // a process without shared memory
#define MSHCTX_DIFFERENTMACHINE 2  // another machine
#define MSHCTX_INPROC 3            // this process

#define MSHLFLAGS_NORMAL 0
#define MSHLFLAGS_TABLESTRONG 1
#define MSHLFLAGS_TABLEWEAK 2

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_READFAULT ((HRESULT)0x8003001E)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001D)
#define CO_E_OBJNOTCONNECTED ((HRESULT)0x800401FD)

inline constexpr IID IID_IMarshal = MakeOleGuid(0x00000003);
inline constexpr IID IID_IStream = MakeOleGuid(0x0000000C);
inline constexpr CLSID CLSID_StdMarshal = MakeOleGuid(0x00000017);

// The byte stream of a marshaling packet (the platform's IStream, as far as marshaling uses it).
struct IStream : IUnknown {
  // *pcbRead (when given) gets the bytes read; fewer than cb at the end of the stream.
  STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) PURE;
  STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) PURE;
  // dwOrigin is STREAM_SEEK_*; *plibNewPosition (when given) gets the new position.
  STDMETHOD(Seek)(int64_t dlibMove, DWORD dwOrigin, uint64_t* plibNewPosition) PURE;

 protected:
  ~IStream() = default;
};
typedef IStream* LPSTREAM;

struct IMarshal : IUnknown {
  STDMETHOD(GetUnmarshalClass)
  (REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID pvDestContext, DWORD mshlflags, CLSID* pCid) PURE;
  STDMETHOD(GetMarshalSizeMax)
  (REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID pvDestContext, DWORD mshlflags, DWORD* pSize) PURE;
  STDMETHOD(MarshalInterface)
  (LPSTREAM pStm, REFIID riid, LPVOID pv, DWORD dwDestContext, LPVOID pvDestContext, DWORD mshlflags) PURE;
  STDMETHOD(UnmarshalInterface)(LPSTREAM pStm, REFIID riid, LPVOID* ppv) PURE;
  STDMETHOD(ReleaseMarshalData)(LPSTREAM pStm) PURE;
  STDMETHOD(DisconnectObject)(DWORD dwReserved) PURE;

 protected:
  ~IMarshal() = default;
};
typedef IMarshal* LPMARSHAL;

// A new standard marshaler (the caller releases it). pUnk may be null: the marshaler then
// marshals whatever interface MarshalInterface is given. Its packets name CLSID_StdMarshal and
// hold a reference to the interface until unmarshaled or released; it marshals only for
// MSHCTX_INPROC, since nothing here reaches another process (E_FAIL for other contexts).
STDAPI CoGetStandardMarshal(REFIID riid, LPUNKNOWN pUnk, DWORD dwDestContext, LPVOID pvDestContext, DWORD mshlflags,
                            LPMARSHAL* ppMarshal);
