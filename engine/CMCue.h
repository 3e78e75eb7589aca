// CMCue: a named range of a clip, with start, length and end kept consistent.
#pragma once

#include "engine/CMTimeValue.h"
#include "platform/kernel/windef.h"
#include "platform/mfc/afx.h"

class CMCue : public CObject {
 public:
  CMCue();
  // An unnamed range between the two times, whichever comes first.
  CMCue(const CMTimeValue& t1, const CMTimeValue& t2);
  CMCue(const CString& name, const CMTimeValue& t1, const CMTimeValue& t2);
  CMCue(const CMCue& cue);
  ~CMCue() override;
  CMCue& operator=(const CMCue& cue);

  void SetName(const CString& name);
  // Each setter keeps start <= end and length = end - start, the three at the rate of t.
  void SetStart(const CMTimeValue& t);
  // A negative length moves the start back from the end.
  void SetLength(const CMTimeValue& t);
  void SetEnd(const CMTimeValue& t);

  CString GetName() const;
  CMTimeValue GetStart() const;
  CMTimeValue GetLength() const;
  CMTimeValue GetEnd() const;

  // -1 at the start, 1 at the end, -2 before the start, 2 after the end, 0 strictly inside;
  // tested in that order, so an empty cue answers -1 at its own time.
  int HitTest(const CMTimeValue& t) const;

 private:
  CString m_name;
  CMTimeValue m_start;
  CMTimeValue m_length;
  CMTimeValue m_end;
};
