/*
 * Reads and writes film frames at offsets computed from the header, with m_curFrame and m_leading
 * as the buffers between file and DIB. Open takes the header from the last 36 bytes of the file
 * and sizes both buffers to it. ReadFrame fills the buffers and converts to a DIB; WriteFrame
 * converts a DIB and replaces or appends a frame. Appending raises the frame count in memory
 * alone, and the count reaches the file when Close writes the trailer, so a written file is
 * complete only after Close.
 */
#include "handlers/filmstrip/filmfmt/FilmStripFile.h"

#include <cstdint>

namespace {

// Signed on purpose: negating an unsigned sizeof for the seek from the end would give a huge
// positive number.
constexpr LONG kTrailer = sizeof(FilmStripHeaderData);

}  // namespace

FilmStripFile::FilmStripFile()
    : m_hFile(nullptr),
      m_frameNum(-1),
      m_flags(0),
      m_dirty(FALSE),
      m_foreign(FALSE),
      m_trailerAt(0),
      m_highWater(0),
      m_error(FSERR_OK) {}

// Closing here still writes a pending trailer, but its result is lost; call Close to learn of a
// failure.
FilmStripFile::~FilmStripFile() { Close(); }

int FilmStripFile::Fail(int error) {
  m_error = error;
  return -1;
}

// The results of Size are not looked at here. A leading of 0 leaves m_leading empty as usual, and
// a failed allocation shows up in ReadFrame's size comparison.
void FilmStripFile::Init(const FilmStripHeader& header) {
  m_header = header;
  m_leading.Size(header.Width(), header.data.m_leading);
  m_curFrame.Size(header.Width(), header.Height());
}

DWORD FilmStripFile::FrameSize() const {
  long long n = static_cast<long long>(Width()) * Height() * 4;
  return n < 0 ? 0 : static_cast<DWORD>(n);
}

LONG FilmStripFile::LeadingBytes() const {
  long long n = static_cast<long long>(Width()) * m_header.Leading() * 4;
  return n < 0 ? 0 : static_cast<LONG>(n);
}

BOOL FilmStripFile::Open(LPCSTR name, DWORD flags) {
  m_flags = flags;
  return Open(name, flags, m_header);
}

// Every field of a trailer is checked before anything is sized from it.
BOOL FilmStripFile::Check(const FilmStripHeader& h, LONG fileSize) {
  // The comma expression stores the reason and then returns FALSE.
  if (h.Packing() != 0) return m_error = FSERR_PACKING, FALSE;
  if (h.NumFrames() < 0 || h.Leading() < 0 || h.Width() < 0 || h.Height() < 0) return m_error = FSERR_SIZE, FALSE;
  if (h.NumFrames() == 0) return TRUE;
  // Must come before the division below, which a zero width or height would turn into a division
  // by zero.
  if (h.Width() == 0 || h.Height() == 0) return m_error = FSERR_SIZE, FALSE;
  long long frameBytes = static_cast<long long>(h.Width()) * (static_cast<long long>(h.Height()) + h.Leading()) * 4;
  // Dividing keeps a huge frame count from overflowing a product. For 160 x 120 without leading, a
  // frame takes 76800 bytes, so a file of 768036 bytes holds at most (768036 - 36) / 76800 = 10
  // frames.
  if (h.NumFrames() > (static_cast<long long>(fileSize) - kTrailer) / frameBytes) return m_error = FSERR_PASTEND, FALSE;
  return TRUE;
}

BOOL FilmStripFile::Open(LPCSTR name, DWORD flags, FilmStripHeader& header) {
  Close();
  m_error = FSERR_OK;
  m_dirty = m_foreign = FALSE;
  m_trailerAt = m_highWater = 0;
  m_frameNum = -1;
  m_hFile = mmioOpen(name, nullptr, flags);
  if (!m_hFile) return m_error = FSERR_OPEN, FALSE;
  LONG end = mmioSeek(m_hFile, 0, SEEK_END);
  FilmStripHeader read;
  LONG at = mmioSeek(m_hFile, -kTrailer, SEEK_END);
  if (end > 0 && at >= kTrailer && read.Read(m_hFile) == kTrailer && read.HasSignature()) {
    if (Check(read, end)) {
      // header may be m_header itself, as in the two-argument Open, so it is assigned only once
      // the trailer has passed Check.
      header = read;
      Init(header);
      m_trailerAt = at;
      return TRUE;
    }
  } else {
    m_error = FSERR_NOTRAILER;
  }
  // The file stays open and describes no frames; one with content of its own is not written to.
  m_foreign = end > 0;
  // A blank header empties both buffers and sets the count to 0, which lets the first WriteFrame
  // on a new file choose the frame size.
  Init(FilmStripHeader());
  return FALSE;
}

BOOL FilmStripFile::Close() {
  if (!m_hFile) return TRUE;
  BOOL ok = TRUE;
  if (((m_flags & MMIO_WRITE) || m_dirty) && !m_foreign) {
    ok = FALSE;
    // Position of the frame count is the offset just past the last frame. When it does not fit 32
    // bits it is 0xFFFFFFFF, which the next test rejects.
    DWORD frames = m_header.Position(NumFrames());
    if (frames <= static_cast<DWORD>(INT32_MAX - kTrailer)) {
      LONG at = static_cast<LONG>(frames);
      // The file is not shortened, so a trailer placed before the old one would leave the old one
      // as the last bytes. Appending an eleventh 76800-byte frame to ten moves it from 768000 to
      // 844800; replacing a frame leaves it at 768000.
      if (m_trailerAt > at) at = m_trailerAt;
      if (m_highWater > at) at = m_highWater;
      ok = mmioSeek(m_hFile, at, SEEK_SET) == at && m_header.Write(m_hFile) == kTrailer;
    }
  }
  if (mmioClose(m_hFile, 0) != 0) ok = FALSE;
  m_hFile = nullptr;
  m_dirty = FALSE;
  return ok;
}

LONG FilmStripFile::ReadFrame(LONG n, CMDib& dib) {
  if (n < 0 || n >= NumFrames() || !m_hFile) {
    m_error = FSERR_RANGE;
    return 0;
  }
  // Cleared before the buffers change, so that a failure halfway does not leave a number standing
  // for a partly read frame.
  m_frameNum = -1;
  // Read takes as many bytes as the buffer holds, so the buffers must match the header first.
  if (m_curFrame.Width() != Width() || m_curFrame.Height() != Height() ||
      m_leading.Bytes() != static_cast<DWORD>(LeadingBytes()))
    return Fail(FSERR_MEMORY);
  LONG at = static_cast<LONG>(m_header.Position(n));
  if (mmioSeek(m_hFile, at, SEEK_SET) != at) return Fail(FSERR_READ);
  if (m_curFrame.Read(m_hFile) != static_cast<LONG>(FrameSize())) return Fail(FSERR_READ);
  if (m_leading.Read(m_hFile) != LeadingBytes()) return Fail(FSERR_READ);
  if (!m_curFrame.CopyTo(dib)) return Fail(FSERR_MEMORY);
  m_frameNum = n;
  m_error = FSERR_OK;
  return static_cast<LONG>(FrameSize());
}

LONG FilmStripFile::WriteFrame(LONG n, CMDib& dib) {
  LONG result = Write(n, dib);
  // However far a write got, the trailer goes after it, so that it stays the file's last bytes.
  LONG at = m_hFile ? mmioSeek(m_hFile, 0, SEEK_CUR) : -1;
  if (at > m_highWater) m_highWater = at;
  return result;
}

LONG FilmStripFile::Write(LONG n, CMDib& dib) {
  if (!m_hFile) return Fail(FSERR_OPEN);
  if (m_foreign) return Fail(FSERR_NOTFILMSTRIP);
  if (n < 0) return Fail(FSERR_RANGE);
  m_frameNum = -1;
  m_curFrame = dib;
  // The assignment above leaves a 0 x 0 frame for a DIB it cannot take, and this is where that is
  // noticed.
  if (m_curFrame.Width() == 0) return Fail(FSERR_FRAMESIZE);
  if (NumFrames() == 0) {  // the first frame written, whatever its number, sets the size
    m_header.data.m_width = m_curFrame.Width();
    m_header.data.m_height = m_curFrame.Height();
    m_leading.Size(Width(), m_header.Leading());
  } else if (m_curFrame.Width() != Width() || m_curFrame.Height() != Height()) {
    return Fail(FSERR_FRAMESIZE);
  }
  LONG frameBytes = static_cast<LONG>(FrameSize());
  LONG written;
  if (n < NumFrames()) {  // replacing: the leading rows after the frame stay as they are
    LONG at = static_cast<LONG>(m_header.Position(n));
    if (mmioSeek(m_hFile, at, SEEK_SET) != at) return Fail(FSERR_WRITE);
    written = m_curFrame.Write(m_hFile);
    if (written != frameBytes) return Fail(FSERR_WRITE);
  } else {
    // Appending: blank frames keep the numbering contiguous. Frames go where the frames end,
    // over an old trailer, which Close writes anew.
    if (m_header.Position(n + 1) > static_cast<DWORD>(INT32_MAX - kTrailer)) return Fail(FSERR_WRITE);
    LONG at = static_cast<LONG>(m_header.Position(NumFrames()));
    if (mmioSeek(m_hFile, at, SEEK_SET) != at) return Fail(FSERR_WRITE);
    // The gap after an appended frame is written as zero pixels.
    m_leading.Fill(Value(0, 0, 0, 0));
    if (n > NumFrames()) {
      FilmStripFrame blank(Width(), Height());
      // A frame that could not be allocated has width 0.
      if (blank.Width() != Width()) return Fail(FSERR_MEMORY);
      blank.Fill(Value(0, 0, 0, 0));
      // With 3 frames in the file and n = 5, blanks become frames 3 and 4, the DIB becomes frame 5
      // and the count 6.
      for (LONG i = NumFrames(); i < n; ++i) {
        if (blank.Write(m_hFile) != frameBytes || m_leading.Write(m_hFile) != LeadingBytes()) return Fail(FSERR_WRITE);
        // Set with each blank, since it may already have overwritten the old trailer and Close
        // must write one even if a later step fails.
        m_dirty = TRUE;
      }
    }
    written = m_curFrame.Write(m_hFile);
    if (written != frameBytes || m_leading.Write(m_hFile) != LeadingBytes()) return Fail(FSERR_WRITE);
    // Raised only after the frame and its leading rows are written, so a failed append is not
    // counted.
    m_header.data.m_numFrames = n + 1;
  }
  m_dirty = TRUE;
  m_frameNum = n;
  m_error = FSERR_OK;
  return written;
}
