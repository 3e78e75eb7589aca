/*
 * Holds a time range by its two ends and derives the length from them. Each setter converts all
 * three values to the rate of its argument, resolves an inverted range, then recomputes the
 * length.
 */
#include "engine/CMCue.h"

CMCue::CMCue() = default;

CMCue::CMCue(const CMTimeValue& t1, const CMTimeValue& t2) : CMCue(CString(), t1, t2) {}

CMCue::CMCue(const CString& name, const CMTimeValue& t1, const CMTimeValue& t2)
    : m_name(name), m_start(t2 < t1 ? t2 : t1), m_end(t2 < t1 ? t1 : t2) {
  m_length = m_end - m_start;
}

CMCue::CMCue(const CMCue& cue)
    : CObject(), m_name(cue.m_name), m_start(cue.m_start), m_length(cue.m_length), m_end(cue.m_end) {}

CMCue::~CMCue() = default;

CMCue& CMCue::operator=(const CMCue& cue) {
  m_name = cue.m_name;
  m_start = cue.m_start;
  m_length = cue.m_length;
  m_end = cue.m_end;
  return *this;
}

void CMCue::SetName(const CString& name) { m_name = name; }

void CMCue::SetStart(const CMTimeValue& t) {
  m_start = t;
  m_length.SetRate(t.GetRate());
  m_end.SetRate(t.GetRate());
  // A start past the end takes the end along: SetStart(8) on 2..5 gives the empty range 8..8.
  if (m_end < m_start) m_end = m_start;
  m_length = m_end - m_start;
}

void CMCue::SetLength(const CMTimeValue& t) {
  m_start.SetRate(t.GetRate());
  m_length.SetRate(t.GetRate());
  m_end.SetRate(t.GetRate());
  // The sign picks the end that stays: on 10..20, 4 gives 10..14 and -4 gives 16..20.
  if (t >= CMTimeValue()) {
    m_end = m_start + t;
  } else {
    m_start = m_end + t;
  }
  m_length = m_end - m_start;
}

void CMCue::SetEnd(const CMTimeValue& t) {
  m_end = t;
  m_start.SetRate(t.GetRate());
  m_length.SetRate(t.GetRate());
  // The start stays put here: SetEnd(5) on 10..20 gives 10..10.
  if (m_end < m_start) m_end = m_start;
  m_length = m_end - m_start;
}

CString CMCue::GetName() const { return m_name; }
CMTimeValue CMCue::GetStart() const { return m_start; }
CMTimeValue CMCue::GetLength() const { return m_length; }
CMTimeValue CMCue::GetEnd() const { return m_end; }

int CMCue::HitTest(const CMTimeValue& t) const {
  if (t == m_start) return -1;
  if (t == m_end) return 1;
  if (t < m_start) return -2;
  if (t > m_end) return 2;
  return 0;
}
