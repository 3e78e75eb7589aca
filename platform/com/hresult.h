// Result codes of the component object layer and the checks on them.
#pragma once

#include "platform/kernel/windef.h"

// Bit 31 marks failure, which makes a failing code negative in a 32-bit LONG; the checks below
// rely on that sign.
typedef LONG HRESULT;
typedef LONG SCODE;

#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_STORAGE 3
#define FACILITY_ITF 4

// Severity goes to bit 31, facility to bit 16 and up, code to the low 16 bits: (1, FACILITY_ITF,
// 0x154) gives 0x80040154, REGDB_E_CLASSNOTREG. The parts are not masked, so an oversized code
// would spill into the facility.
#define MAKE_SCODE(sev, fac, code) ((SCODE)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
#define MAKE_HRESULT(sev, fac, code) ((HRESULT)MAKE_SCODE(sev, fac, code))
#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)
#define SCODE_CODE(sc) ((sc)&0xFFFF)
// The mask also drops the severity bit and any copies of it that a signed right shift brings in.
#define SCODE_FACILITY(sc) (((sc) >> 16) & 0x1FFF)
#define SCODE_SEVERITY(sc) (((uint32_t)(sc) >> 31) & 0x1)
#define GetScode(hr) ((SCODE)(hr))
#define ResultFromScode(sc) ((HRESULT)(sc))

#define S_OK ((HRESULT)0)
// Positive, so SUCCEEDED holds for it; code that must tell it from S_OK has to compare the value
// itself.
#define S_FALSE ((HRESULT)1)
#define NOERROR S_OK

#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_NOTIMPL ((HRESULT)0x80000001)
#define E_OUTOFMEMORY ((HRESULT)0x80000002)
#define E_INVALIDARG ((HRESULT)0x80000003)
#define E_NOINTERFACE ((HRESULT)0x80000004)
#define E_POINTER ((HRESULT)0x80000005)
#define E_HANDLE ((HRESULT)0x80000006)
#define E_ABORT ((HRESULT)0x80000007)
#define E_FAIL ((HRESULT)0x80000008)
#define E_ACCESSDENIED ((HRESULT)0x80000009)

#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define REGDB_E_READREGDB ((HRESULT)0x80040150)
#define REGDB_E_WRITEREGDB ((HRESULT)0x80040151)
#define REGDB_E_KEYMISSING ((HRESULT)0x80040152)
#define REGDB_E_INVALIDVALUE ((HRESULT)0x80040153)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define REGDB_E_IIDNOTREG ((HRESULT)0x80040155)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define CO_E_OBJNOTREG ((HRESULT)0x800401FB)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9)
#define CO_E_APPDIDNTREG ((HRESULT)0x800401FE)
