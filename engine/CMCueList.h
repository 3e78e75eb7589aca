// CMCueList: the cues of a clip, sorted by start, with edits that follow cuts and pastes of the
// clip and one level of undo that a second Undo redoes. The list owns its cues.
#pragma once

#include "engine/CMCue.h"
#include "engine/CMTimeValue.h"
#include "platform/kernel/windef.h"
#include "platform/mfc/afxcoll.h"

class CMCueList : public CObArray {
 public:
  CMCueList();
  ~CMCueList() override;

  // Index of the first cue with that name, -1 when none.
  int Find(const CString& name) const;
  // Index of the first cue that starts later than t, -1 when none.
  int GetInsertIndex(const CMTimeValue& t) const;

  // A named cue is added in start order (refused when the name exists). An unnamed cue is a
  // span of time inserted into the clip: the cues after it move on by its length.
  BOOL Insert(const CMCue& cue);
  // Gives the cue of that name the new range.
  BOOL Change(const CMCue& cue);
  // A named cue is removed. An unnamed cue is a span of time removed from the clip: the cues in
  // it go, the cues after it move back by its length, the cues around it shrink.
  BOOL Delete(const CMCue& cue);
  // Removes every cue in one undoable delete.
  void Clear();
  // Inverts the last insert, change or delete; a second Undo redoes it.
  void Undo();

  // A copy of cue i, or an empty cue when there is none.
  CMCue GetCue(int i) const;
  // The stored cue itself.
  CMCue* GetAt(int i) const;

 protected:
  static CMCue* NewCopy(const CMCue& cue);
  static CMCue CopyOf(const CMCue& cue);
  static void MoveTo(CMCue* cue, const CMTimeValue& start, const CMTimeValue& end);
  void AddUndoCopy(const CMCue& cue);  // a stored copy
  void FreeUndoCopies();

  CString m_lastOperation;  // "insert", "change" or "delete"; empty before the first
  CObArray m_undoCopies;    // CMCue*, owned

 public:
  // The cue name last typed or chosen in the cue bar, kept here for it.
  CString m_currentName;
};
