// AVI and WAV files, streams, editable streams, the AVI clipboard, saving and frame decoding:
// the platform's AVIFile interface. Files and streams are IAVIFile and IAVIStream objects; handlers
// (the built-in AVI and WAV handlers among them) are found through the registry.
#pragma once

#include <cstring>

#include "platform/com/com.h"
#include "platform/kernel/dib.h"
#include "platform/kernel/mmtypes.h"
#include "platform/kernel/windef.h"

// ---- Stream types and chunk ids ----
#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define streamtypeAUDIO mmioFOURCC('a', 'u', 'd', 's')
#define streamtypeMIDI mmioFOURCC('m', 'i', 'd', 's')
#define streamtypeTEXT mmioFOURCC('t', 'x', 't', 's')

#define cktypeDIBbits mmioFOURCC(0, 0, 'd', 'b')
#define cktypeDIBcompressed mmioFOURCC(0, 0, 'd', 'c')
#define cktypePALchange mmioFOURCC(0, 0, 'p', 'c')
#define cktypeWAVEbytes mmioFOURCC(0, 0, 'w', 'b')

// ---- Open modes ----
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_CREATE 0x1000

// ---- Result codes ----
#define MAKE_AVIERR(error) MAKE_SCODE(SEVERITY_ERROR, FACILITY_ITF, 0x4000 + (error))
#define AVIERR_OK 0L
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_INTERNAL MAKE_AVIERR(104)
#define AVIERR_BADFLAGS MAKE_AVIERR(105)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_BADSIZE MAKE_AVIERR(107)
#define AVIERR_BADHANDLE MAKE_AVIERR(108)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEWRITE MAKE_AVIERR(110)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_COMPRESSOR MAKE_AVIERR(112)
#define AVIERR_NOCOMPRESSOR MAKE_AVIERR(113)
#define AVIERR_READONLY MAKE_AVIERR(114)
#define AVIERR_NODATA MAKE_AVIERR(115)
#define AVIERR_BUFFERTOOSMALL MAKE_AVIERR(116)
#define AVIERR_CANTCOMPRESS MAKE_AVIERR(117)
#define AVIERR_USERABORT MAKE_AVIERR(198)
#define AVIERR_ERROR MAKE_AVIERR(199)

// ---- Records ----
// The platform's record sizes; a size argument of one of these means "the whole record".
#define AVIFILEINFO_PLATFORM_SIZE 108
#define AVISTREAMINFO_PLATFORM_SIZE 132
#define AVICOMPRESSOPTIONS_PLATFORM_SIZE 44

struct AVIFILEINFO {
  DWORD dwMaxBytesPerSec;
  DWORD dwFlags;
  DWORD dwCaps;
  DWORD dwStreams;
  DWORD dwSuggestedBufferSize;
  DWORD dwWidth;
  DWORD dwHeight;
  DWORD dwScale;
  DWORD dwRate;  // dwRate / dwScale is the rate of the file's time base
  DWORD dwLength;
  DWORD dwEditCount;
  char szFileType[64];
};
static_assert(sizeof(AVIFILEINFO) == AVIFILEINFO_PLATFORM_SIZE);
typedef AVIFILEINFO* LPAVIFILEINFO;

#define AVIFILEINFO_HASINDEX 0x00000010
#define AVIFILEINFO_MUSTUSEINDEX 0x00000020
#define AVIFILEINFO_ISINTERLEAVED 0x00000100
#define AVIFILEINFO_WASCAPTUREFILE 0x00010000
#define AVIFILEINFO_COPYRIGHTED 0x00020000

#define AVIFILECAPS_CANREAD 0x00000001
#define AVIFILECAPS_CANWRITE 0x00000002
#define AVIFILECAPS_ALLKEYFRAMES 0x00000010
#define AVIFILECAPS_NOCOMPRESSION 0x00000020

struct AVISTREAMINFO {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwCaps;
  WORD wPriority;
  WORD wLanguage;
  DWORD dwScale;
  DWORD dwRate;  // dwRate / dwScale is samples per second
  DWORD dwStart;
  DWORD dwLength;  // in samples
  DWORD dwInitialFrames;
  DWORD dwSuggestedBufferSize;
  DWORD dwQuality;
  DWORD dwSampleSize;  // 0 when samples vary in size
  RECT rcFrame;
  DWORD dwEditCount;
  DWORD dwFormatChangeCount;
  char szName[64];
};
typedef AVISTREAMINFO* LPAVISTREAMINFO;

#define AVISTREAMINFO_DISABLED 0x00000001
#define AVISTREAMINFO_FORMATCHANGES 0x00010000

struct AVICOMPRESSOPTIONS {
  DWORD fccType;
  DWORD fccHandler;  // video: 0 copies what can be copied, 'DIB ' writes uncompressed frames
  DWORD dwKeyFrameEvery;
  DWORD dwQuality;
  DWORD dwBytesPerSecond;
  DWORD dwFlags;
  LPVOID lpFormat;
  DWORD cbFormat;
  LPVOID lpParms;
  DWORD cbParms;
  DWORD dwInterleaveEvery;
};
typedef AVICOMPRESSOPTIONS* LPAVICOMPRESSOPTIONS;

#define AVICOMPRESSF_INTERLEAVE 0x00000001
#define AVICOMPRESSF_DATARATE 0x00000002
#define AVICOMPRESSF_KEYFRAMES 0x00000004
#define AVICOMPRESSF_VALID 0x00000008

// Flags of a written or indexed sample.
#define AVIIF_LIST 0x00000001L
#define AVIIF_TWOCC 0x00000002L
#define AVIIF_KEYFRAME 0x00000010L
#define AVIIF_NOTIME 0x00000100L
#define AVIIF_COMPUSE 0x0FFF0000L

// AVIStreamFindSample: direction, what to find, and what to return.
#define FIND_DIR 0x0000000FL
#define FIND_NEXT 0x00000001L
#define FIND_PREV 0x00000004L
#define FIND_FROM_START 0x00000008L
#define FIND_TYPE 0x000000F0L
#define FIND_KEY 0x00000010L
#define FIND_ANY 0x00000020L
#define FIND_FORMAT 0x00000040L
#define FIND_RET 0x0000F000L
#define FIND_POS 0x00000000L
#define FIND_LENGTH 0x00001000L
#define FIND_OFFSET 0x00002000L
#define FIND_SIZE 0x00003000L
#define FIND_INDEX 0x00004000L

#define AVISTREAMREAD_CONVENIENT (-1L)

// The flags of a handler class, kept as a number in the value of "CLSID\{...}\AVIFile".
#define AVIFILEHANDLER_CANREAD 0x0001
#define AVIFILEHANDLER_CANWRITE 0x0002
#define AVIFILEHANDLER_CANACCEPTNONRGB 0x0004

// Registry keys below HKEY_CLASSES_ROOT that name handler classes.
#define AVIFILE_EXTENSIONS_KEY "AVIFile\\Extensions"      // \<EXT> = "{class id}"
#define AVIFILE_RIFFHANDLERS_KEY "AVIFile\\RIFFHandlers"  // \<form type> = "{class id}"

// ---- Interfaces ----
inline constexpr IID IID_IAVIFile = MakeOleGuid(0x00020020);
inline constexpr IID IID_IAVIStream = MakeOleGuid(0x00020021);
inline constexpr IID IID_IAVIStreaming = MakeOleGuid(0x00020022);
inline constexpr IID IID_IGetFrame = MakeOleGuid(0x00020023);
inline constexpr IID IID_IAVIEditStream = MakeOleGuid(0x00020024);
inline constexpr CLSID CLSID_AVISimpleUnMarshal = MakeOleGuid(0x00020009);
inline constexpr CLSID CLSID_AVIFile = MakeOleGuid(0x00020000);  // the built-in AVI handler
inline constexpr CLSID CLSID_WAVFile = MakeOleGuid(0x00020003);  // the built-in WAV handler

struct IAVIStream;
typedef IAVIStream* PAVISTREAM;

// A save's progress: the percent done; a nonzero answer stops the save.
typedef LONG(CALLBACK* AVISAVECALLBACK)(int nPercent);

struct IAVIFile : IUnknown {
  STDMETHOD(Open)(LPCSTR szFile, UINT mode) PURE;
  STDMETHOD(Info)(AVIFILEINFO* pfi, LONG lSize) PURE;
  STDMETHOD(GetStream)(PAVISTREAM* ppStream, DWORD fccType, LONG lParam) PURE;
  STDMETHOD(CreateStream)(PAVISTREAM* ppStream, AVISTREAMINFO* psi) PURE;
  STDMETHOD(Save)(LPCSTR szFile, AVICOMPRESSOPTIONS* lpOptions, AVISAVECALLBACK lpfnCallback) PURE;
  STDMETHOD(WriteData)(DWORD ckid, LPVOID lpData, LONG cbData) PURE;
  STDMETHOD(ReadData)(DWORD ckid, LPVOID lpData, LONG* lpcbData) PURE;
  STDMETHOD(EndRecord)() PURE;
  STDMETHOD(Reserved1)() PURE;
  STDMETHOD(Reserved2)() PURE;
  STDMETHOD(Reserved3)() PURE;
  STDMETHOD(Reserved4)() PURE;
  STDMETHOD(Reserved5)() PURE;

 protected:
  ~IAVIFile() = default;
};
typedef IAVIFile* PAVIFILE;

struct IAVIStream : IUnknown {
  STDMETHOD(Create)(LONG lParam1, LONG lParam2) PURE;
  STDMETHOD(Info)(AVISTREAMINFO* psi, LONG lSize) PURE;
  STDMETHOD_(LONG, FindSample)(LONG lPos, LONG lFlags) PURE;
  STDMETHOD(ReadFormat)(LONG lPos, LPVOID lpFormat, LONG* lpcbFormat) PURE;
  STDMETHOD(SetFormat)(LONG lPos, LPVOID lpFormat, LONG cbFormat) PURE;
  STDMETHOD(Read)(LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes, LONG* plSamples) PURE;
  STDMETHOD(Write)
  (LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags, LONG* plSampWritten,
   LONG* plBytesWritten) PURE;
  STDMETHOD(Delete)(LONG lStart, LONG lSamples) PURE;
  STDMETHOD(ReadData)(DWORD fcc, LPVOID lp, LONG* lpcb) PURE;
  STDMETHOD(WriteData)(DWORD fcc, LPVOID lp, LONG cb) PURE;
  STDMETHOD(Reserved1)() PURE;
  STDMETHOD(Reserved2)() PURE;
  STDMETHOD(Reserved3)() PURE;
  STDMETHOD(Reserved4)() PURE;
  STDMETHOD(Reserved5)() PURE;

 protected:
  ~IAVIStream() = default;
};

struct IAVIStreaming : IUnknown {
  STDMETHOD(Begin)(LONG lStart, LONG lEnd, LONG lRate) PURE;
  STDMETHOD(End)() PURE;

 protected:
  ~IAVIStreaming() = default;
};
typedef IAVIStreaming* PAVISTREAMING;

struct IAVIEditStream : IUnknown {
  STDMETHOD(Cut)(LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) PURE;
  STDMETHOD(Copy)(LONG* plStart, LONG* plLength, PAVISTREAM* ppResult) PURE;
  STDMETHOD(Paste)(LONG* plPos, LONG* plLength, PAVISTREAM pstream, LONG lStart, LONG lLength) PURE;
  STDMETHOD(Clone)(PAVISTREAM* ppResult) PURE;
  STDMETHOD(SetInfo)(AVISTREAMINFO* lpInfo, LONG cbInfo) PURE;

 protected:
  ~IAVIEditStream() = default;
};
typedef IAVIEditStream* PAVIEDITSTREAM;

struct IGetFrame : IUnknown {
  STDMETHOD_(LPVOID, GetFrame)(LONG lPos) PURE;
  STDMETHOD(Begin)(LONG lStart, LONG lEnd, LONG lRate) PURE;
  STDMETHOD(End)() PURE;
  STDMETHOD(SetFormat)(LPBITMAPINFOHEADER lpbi, LPVOID lpBits, int x, int y, int dx, int dy) PURE;

 protected:
  ~IGetFrame() = default;
};
typedef IGetFrame* PGETFRAME;

// AVIStreamGetFrameOpen's lpbiWanted: the best format for display (24-bit BI_RGB).
#define AVIGETFRAMEF_BESTDISPLAYFMT 1

// ---- Files ----
KVAPI void AVIFileInit(void);
KVAPI void AVIFileExit(void);
KVAPI ULONG AVIFileAddRef(PAVIFILE pfile);
KVAPI ULONG AVIFileRelease(PAVIFILE pfile);  // the references that remain
KVAPI HRESULT AVIFileOpen(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, LPCLSID lpHandler);
KVAPI HRESULT AVIFileInfo(PAVIFILE pfile, AVIFILEINFO* pfi, LONG lSize);
KVAPI HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam);
KVAPI HRESULT AVIFileCreateStream(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFO* psi);
KVAPI HRESULT AVIFileWriteData(PAVIFILE pfile, DWORD ckid, LPVOID lpData, LONG cbData);
KVAPI HRESULT AVIFileReadData(PAVIFILE pfile, DWORD ckid, LPVOID lpData, LONG* lpcbData);
KVAPI HRESULT AVIFileEndRecord(PAVIFILE pfile);

// ---- Streams ----
KVAPI ULONG AVIStreamAddRef(PAVISTREAM pavi);
KVAPI ULONG AVIStreamRelease(PAVISTREAM pavi);
KVAPI HRESULT AVIStreamInfo(PAVISTREAM pavi, AVISTREAMINFO* psi, LONG lSize);
KVAPI LONG AVIStreamFindSample(PAVISTREAM pavi, LONG lPos, LONG lFlags);  // -1 when none
KVAPI HRESULT AVIStreamReadFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG* lpcbFormat);
KVAPI HRESULT AVIStreamSetFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG cbFormat);
KVAPI HRESULT AVIStreamReadData(PAVISTREAM pavi, DWORD fcc, LPVOID lp, LONG* lpcb);
KVAPI HRESULT AVIStreamWriteData(PAVISTREAM pavi, DWORD fcc, LPVOID lp, LONG cb);
KVAPI HRESULT AVIStreamRead(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, LONG* plBytes,
                            LONG* plSamples);
KVAPI HRESULT AVIStreamWrite(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer, LONG cbBuffer, DWORD dwFlags,
                             LONG* plSampWritten, LONG* plBytesWritten);
KVAPI LONG AVIStreamStart(PAVISTREAM pavi);   // -1 on failure
KVAPI LONG AVIStreamLength(PAVISTREAM pavi);  // -1 on failure
// The start of a sample in milliseconds. Streams under 1000 samples a second round up, so that
// AVIStreamTimeToSample gives the sample back; faster streams round down. The sample is first
// held to the stream's range. -1 on failure.
KVAPI LONG AVIStreamSampleToTime(PAVISTREAM pavi, LONG lSample);
// The sample that holds a time in milliseconds (rounded down), held to the stream's range.
KVAPI LONG AVIStreamTimeToSample(PAVISTREAM pavi, LONG lTime);
KVAPI HRESULT AVIStreamOpenFromFile(PAVISTREAM* ppavi, LPCSTR szFile, DWORD fccType, LONG lParam, UINT mode,
                                    LPCLSID pclsidHandler);
KVAPI HRESULT AVIStreamBeginStreaming(PAVISTREAM pavi, LONG lStart, LONG lEnd, LONG lRate);
KVAPI HRESULT AVIStreamEndStreaming(PAVISTREAM pavi);

#define AVIStreamEnd(pavi) (AVIStreamStart(pavi) + AVIStreamLength(pavi))
#define AVIStreamNextSample(pavi, l) AVIStreamFindSample(pavi, (l) + 1, FIND_NEXT | FIND_ANY)
#define AVIStreamPrevSample(pavi, l) AVIStreamFindSample(pavi, (l)-1, FIND_PREV | FIND_ANY)
#define AVIStreamNearestSample(pavi, l) AVIStreamFindSample(pavi, l, FIND_PREV | FIND_ANY)
#define AVIStreamNextKeyFrame(pavi, l) AVIStreamFindSample(pavi, (l) + 1, FIND_NEXT | FIND_KEY)
#define AVIStreamPrevKeyFrame(pavi, l) AVIStreamFindSample(pavi, (l)-1, FIND_PREV | FIND_KEY)
#define AVIStreamNearestKeyFrame(pavi, l) AVIStreamFindSample(pavi, l, FIND_PREV | FIND_KEY)
#define AVIStreamIsKeyFrame(pavi, l) (AVIStreamNearestKeyFrame(pavi, l) == (l))
#define AVIStreamFormatSize(pavi, lPos, plSize) AVIStreamReadFormat(pavi, lPos, NULL, plSize)
#define AVIStreamSampleSize(pavi, lPos, plSize) AVIStreamRead(pavi, lPos, 1, NULL, 0, plSize, NULL)

// ---- Frames ----
// Decoded frames as packed DIBs (header, colour table, bits; BI_RGB, bottom-up, biSizeImage set).
// lpbiWanted: null for the stream's own depth, AVIGETFRAMEF_BESTDISPLAYFMT or a 24-bit BI_RGB
// header for 24 bits.
KVAPI PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted);
// Valid until the next call on the same object; null for positions outside the stream and for
// frames that do not decode.
KVAPI LPVOID AVIStreamGetFrame(PGETFRAME pg, LONG lPos);
KVAPI HRESULT AVIStreamGetFrameClose(PGETFRAME pg);

// ---- Editable streams ----
// An editable stream over psSource (which stays the caller's); a clone when psSource is editable;
// an empty stream when it is null.
KVAPI HRESULT CreateEditableStream(PAVISTREAM* ppsEditable, PAVISTREAM psSource);
// The ranges are held to the stream and written back.
KVAPI HRESULT EditStreamCut(PAVISTREAM pavi, LONG* plStart, LONG* plLength, PAVISTREAM* ppResult);
KVAPI HRESULT EditStreamCopy(PAVISTREAM pavi, LONG* plStart, LONG* plLength, PAVISTREAM* ppResult);
// Inserts lLength samples of pstream from lStart (-1: to its end) at *plPos; *plLength gets the
// length inserted. Refuses another stream type, another frame size, or audio of another tag,
// channel count, rate, sample size or block alignment.
KVAPI HRESULT EditStreamPaste(PAVISTREAM pavi, LONG* plPos, LONG* plLength, PAVISTREAM pstream, LONG lStart,
                              LONG lLength);
KVAPI HRESULT EditStreamClone(PAVISTREAM pavi, PAVISTREAM* ppResult);
KVAPI HRESULT EditStreamSetInfo(PAVISTREAM pavi, AVISTREAMINFO* lpInfo, LONG cbInfo);
// AVIERR_BADSIZE for a name that does not fit szName.
KVAPI HRESULT EditStreamSetName(PAVISTREAM pavi, LPCSTR lpszName);

// A file object over streams (each AddRef'd), for the clipboard, players and AVISave.
KVAPI HRESULT AVIMakeFileFromStreams(PAVIFILE* ppfile, int nStreams, PAVISTREAM* papStreams);

// ---- The AVI clipboard: one slot for the whole process ----
KVAPI HRESULT AVIPutFileOnClipboard(PAVIFILE pf);
KVAPI HRESULT AVIGetFromClipboard(PAVIFILE* lppf);  // AVIERR_NODATA and null when empty
KVAPI HRESULT AVIClearClipboard(void);

// ---- Saving ----
// Writes the streams into a new file through the handler of its extension (or lpHandler): for
// each stream CreateStream, SetFormat, then Write with key-frame flags. A stream is copied as it
// is only when every segment has the stream's format; otherwise its frames are decoded and written
// in the chosen compressor, uncompressed by default.
KVAPI HRESULT AVISaveV(LPCSTR szFile, LPCLSID pclsidHandler, AVISAVECALLBACK lpfnCallback, int nStreams,
                       PAVISTREAM* ppavi, LPAVICOMPRESSOPTIONS* plpOptions);
// The same with the streams and their options as argument pairs (PAVISTREAM, LPAVICOMPRESSOPTIONS).
KVAPI HRESULT AVISave(LPCSTR szFile, LPCLSID pclsidHandler, AVISAVECALLBACK lpfnCallback, int nStreams,
                      PAVISTREAM pfile, LPAVICOMPRESSOPTIONS lpsaveoptions, ...);
// Asks the user for save options (a modal dialog); TRUE when accepted. The format and parameter
// blocks it gives are global memory that AVISaveOptionsFree frees.
KVAPI BOOL AVISaveOptions(HWND hwnd, UINT uiFlags, int nStreams, PAVISTREAM* ppavi, LPAVICOMPRESSOPTIONS* plpOptions);
// Frees each record's lpFormat and lpParms and sets them to null with their sizes.
KVAPI HRESULT AVISaveOptionsFree(int nStreams, LPAVICOMPRESSOPTIONS* plpOptions);
// A file-dialog filter ("text\0pattern\0...\0\0") of the types the registered handlers read, or
// write when fSaving. AVIERR_BUFFERTOOSMALL when it does not fit cbFilter bytes.
KVAPI HRESULT AVIBuildFilter(LPSTR lpszFilter, LONG cbFilter, BOOL fSaving);

#define ICMF_CHOOSE_KEYFRAME 0x0001
#define ICMF_CHOOSE_DATARATE 0x0002
#define ICMF_CHOOSE_PREVIEW 0x0004
#define ICMF_CHOOSE_ALLCOMPRESSORS 0x0008

namespace kv::avi {

// Copies a record for an Info method: a size naming the platform's record size, or one at least
// as large as ours, copies all of it; a smaller one copies that many bytes. Returns the bytes copied.
inline LONG CopyRecord(void* dst, const void* src, LONG size, LONG platformSize, LONG ownSize) {
  if (!dst || size <= 0) return 0;
  LONG n = size == platformSize || size > ownSize ? ownSize : size;
  std::memcpy(dst, src, static_cast<size_t>(n));
  return n;
}
inline LONG CopyFileInfo(AVIFILEINFO* dst, const AVIFILEINFO& src, LONG size) {
  return CopyRecord(dst, &src, size, AVIFILEINFO_PLATFORM_SIZE, sizeof(AVIFILEINFO));
}
inline LONG CopyStreamInfo(AVISTREAMINFO* dst, const AVISTREAMINFO& src, LONG size) {
  return CopyRecord(dst, &src, size, AVISTREAMINFO_PLATFORM_SIZE, sizeof(AVISTREAMINFO));
}

}  // namespace kv::avi
