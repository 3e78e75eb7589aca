// An Adobe Filmstrip file: frames of 32-bit pixels from offset 0, each followed by its leading
// rows, and the 36-byte trailer at the very end.
#pragma once

#include "handlers/filmstrip/cmdib/CMDib.h"
#include "handlers/filmstrip/filmfmt/FilmStripFrame.h"
#include "handlers/filmstrip/filmfmt/FilmStripHeader.h"
#include "platform/mmsystem/mmio.h"

// Why the last open, read or write failed (FilmStripFile::Error).
enum FilmStripError {
  FSERR_OK = 0,
  FSERR_OPEN,          // the file cannot be opened
  FSERR_NOTRAILER,     // shorter than a trailer, or the trailer lacks "Rand"
  FSERR_PACKING,       // a packing method other than 0
  FSERR_SIZE,          // a negative frame count, or frames of no or negative size
  FSERR_PASTEND,       // the frames the trailer counts do not fit before it
  FSERR_RANGE,         // no such frame
  FSERR_READ,          // a seek or read failed or came up short
  FSERR_WRITE,         // a seek or write failed, or the file would pass 2 GB
  FSERR_FRAMESIZE,     // a frame of another size than the file's, or not a 24-bit DIB
  FSERR_MEMORY,        // a frame or DIB could not be allocated
  FSERR_NOTFILMSTRIP,  // writing into an existing file that is not a filmstrip
};

class FilmStripFile {
 public:
  FilmStripFile();
  ~FilmStripFile();
  FilmStripFile(const FilmStripFile&) = delete;
  FilmStripFile& operator=(const FilmStripFile&) = delete;

  // Takes the header and sizes the frame buffers to it.
  void Init(const FilmStripHeader& header);
  // Stores the flags (the trailer is written at Close when they hold MMIO_WRITE), then opens.
  BOOL Open(LPCSTR name, DWORD flags);
  // TRUE when the file opened and ends in a valid trailer, which header receives. Otherwise the
  // file (when it opened) stays open and describes no frames; Error tells why.
  BOOL Open(LPCSTR name, DWORD flags, FilmStripHeader& header);
  // Writes the trailer when the stored flags have MMIO_WRITE or frames were written, then closes.
  // FALSE when the trailer or the file's last data did not reach the file.
  BOOL Close();

  // Frame n into the DIB at 24 bits: the frame's byte count, 0 (DIB unchanged) when there is no
  // frame n, -1 on failure.
  LONG ReadFrame(LONG n, CMDib& dib);
  // Replaces frame n, or appends it after blank frames up to n - 1. The first frame of a file
  // sets its size; later frames must have it. The frame's byte count, or -1.
  LONG WriteFrame(LONG n, CMDib& dib);

  SHORT Width() const { return m_header.Width(); }
  SHORT Height() const { return m_header.Height(); }
  LONG NumFrames() const { return m_header.NumFrames(); }
  DWORD FrameSize() const;
  int Error() const { return m_error; }
  const FilmStripHeader& Header() const { return m_header; }

 private:
  int Fail(int error);
  BOOL Check(const FilmStripHeader& header, LONG fileSize);
  LONG LeadingBytes() const;
  LONG Write(LONG n, CMDib& dib);

  HMMIO m_hFile;
  FilmStripHeader m_header;
  FilmStripFrame m_leading;
  FilmStripFrame m_curFrame;
  LONG m_frameNum;
  DWORD m_flags;
  BOOL m_dirty;      // frames were written: the trailer must be rewritten
  BOOL m_foreign;    // the file had content but no valid trailer: it is not written to
  LONG m_trailerAt;  // where the old trailer began; the new one never goes before it
  LONG m_highWater;  // the furthest any frame write reached
  int m_error;
};
