/*
 * Edits a sorted array of owned cue pointers and records the last edit so that it can be inverted.
 * Insert, Change and Delete each replace the record in m_lastOperation and m_undoCopies; a refused
 * edit leaves both alone. A cue with a name is an entry to store or remove, while one without a
 * name is a stretch of time that shifts, grows, cuts or removes stored cues. Undo replays the
 * record through these same calls, which write a new record as they go.
 */
#include "engine/CMCueList.h"

#include <memory>
#include <vector>

CMCueList::CMCueList() = default;

CMCueList::~CMCueList() {
  for (int i = 0; i < GetSize(); ++i) delete GetAt(i);
  RemoveAll();
  FreeUndoCopies();
}

CMCue* CMCueList::NewCopy(const CMCue& cue) {
  auto copy = std::make_unique<CMCue>();
  copy->SetName(cue.GetName());
  // SetEnd raises an end that lies before the current start, so the start goes in first.
  copy->SetStart(cue.GetStart());
  copy->SetEnd(cue.GetEnd());
  return copy.release();
}

CMCue CMCueList::CopyOf(const CMCue& cue) {
  CMCue copy;
  copy.SetName(cue.GetName());
  copy.SetStart(cue.GetStart());
  copy.SetLength(cue.GetLength());
  return copy;
}

// Gives the cue a new range, setting start and end in the order that never puts end before start.
void CMCueList::MoveTo(CMCue* cue, const CMTimeValue& start, const CMTimeValue& end) {
  if (start <= cue->GetEnd()) {
    cue->SetStart(start);
    cue->SetEnd(end);
  } else {
    cue->SetEnd(end);
    cue->SetStart(start);
  }
}

void CMCueList::AddUndoCopy(const CMCue& cue) {
  // The unique_ptr keeps the copy until Add has returned, so an Add that throws does not leak it.
  std::unique_ptr<CMCue> copy(NewCopy(cue));
  m_undoCopies.Add(copy.get());
  copy.release();
}

void CMCueList::FreeUndoCopies() {
  for (int i = 0; i < m_undoCopies.GetSize(); ++i) delete static_cast<CMCue*>(m_undoCopies.GetAt(i));
  m_undoCopies.RemoveAll();
}

CMCue* CMCueList::GetAt(int i) const { return static_cast<CMCue*>(CObArray::GetAt(i)); }

CMCue CMCueList::GetCue(int i) const { return i >= 0 && i < GetSize() ? CopyOf(*GetAt(i)) : CMCue(); }

int CMCueList::Find(const CString& name) const {
  for (int i = 0; i < GetSize(); ++i) {
    if (GetAt(i)->GetName() == name) return i;
  }
  return -1;
}

int CMCueList::GetInsertIndex(const CMTimeValue& t) const {
  for (int i = 0; i < GetSize(); ++i) {
    // The strict comparison puts a new cue behind those with an equal start.
    if (GetAt(i)->GetStart() > t) return i;
  }
  return -1;
}

BOOL CMCueList::Insert(const CMCue& cue) {
  if (!cue.GetName().IsEmpty()) {
    if (Find(cue.GetName()) >= 0) return FALSE;
    std::unique_ptr<CMCue> stored(NewCopy(cue));
    int index = GetInsertIndex(cue.GetStart());
    if (index < 0) {
      Add(stored.get());
    } else {
      InsertAt(index, stored.get());
    }
    stored.release();
  } else {
    CMTimeValue start = cue.GetStart();
    CMTimeValue length = cue.GetLength();
    for (int i = 0; i < GetSize(); ++i) {
      CMCue* c = GetAt(i);
      int h = c->HitTest(start);
      // Inserting 10 at time 20 moves 20..30 to 30..40 and stretches 15..25 to 15..35; 10..20
      // answers 1 and stays.
      if (h < 0) {
        MoveTo(c, c->GetStart() + length, c->GetEnd() + length);
      } else if (h == 0) {
        c->SetEnd(c->GetEnd() + length);
      }
    }
  }
  FreeUndoCopies();
  m_lastOperation = "insert";
  AddUndoCopy(cue);
  return TRUE;
}

BOOL CMCueList::Change(const CMCue& cue) {
  int i = Find(cue.GetName());
  if (i < 0) return FALSE;
  CMCue* stored = GetAt(i);
  CMCue old = CopyOf(*stored);
  // With the start unchanged the sort order holds and the cue is edited in place; otherwise it
  // must be inserted anew.
  if (cue.GetStart() == stored->GetStart()) {
    stored->SetEnd(cue.GetEnd());
  } else {
    RemoveAt(i);
    delete stored;
    Insert(cue);
  }
  // Insert may just have recorded itself as the last edit, so the record of the change is written
  // after it.
  m_lastOperation = "change";
  FreeUndoCopies();
  AddUndoCopy(old);
  return TRUE;
}

BOOL CMCueList::Delete(const CMCue& cue) {
  if (!cue.GetName().IsEmpty()) {
    int i = Find(cue.GetName());
    if (i < 0) return FALSE;
    FreeUndoCopies();
    m_lastOperation = "delete";
    m_undoCopies.Add(GetAt(i));
    RemoveAt(i);
    return TRUE;
  }
  FreeUndoCopies();
  m_lastOperation = "delete";
  // The span is recorded ahead of the cues it removes: Undo replays in this order, and the time
  // must be put back before those cues return to their old places.
  AddUndoCopy(cue);
  CMTimeValue s = cue.GetStart();
  CMTimeValue e = cue.GetEnd();
  CMTimeValue len = e - s;
  for (int i = 0; i < GetSize();) {
    CMCue* c = GetAt(i);
    int a = c->HitTest(s);
    int b = c->HitTest(e);
    // Removing 10..20 moves 30..40 to 20..30, drops 15..25 because its start lies in the span,
    // cuts 5..15 to 5..10 and shortens 5..25 to 5..15.
    if (a < 0 && b < 0) {
      MoveTo(c, c->GetStart() - len, c->GetEnd() - len);
    } else if (a < 0) {
      // The stored cue itself passes to the undo record, so it is not deleted; i stays, as the
      // next cue slides into its place.
      m_undoCopies.Add(c);
      RemoveAt(i);
      continue;
    } else if (a == 0 && b == 2) {
      c->SetEnd(s);
    } else if (a == 0) {
      c->SetLength(c->GetLength() - len);
    }
    ++i;
  }
  return TRUE;
}

void CMCueList::Clear() {
  CMTimeValue start;
  CMTimeValue end;
  for (int i = 0; i < GetSize(); ++i) {
    CMCue* c = GetAt(i);
    if (c->GetStart() < start) start = c->GetStart();
    if (i == 0 || c->GetEnd() > end) end = c->GetEnd();
  }
  CMCue span(start, end);
  Delete(span);
  // The span delete keeps the empty cues that lie at the span's end (a lone empty cue at 0 too):
  // it moved them back by the span's length. They go back where they were and join the same
  // undo record, so that Clear empties the list and Undo restores all of it.
  CMTimeValue len = span.GetLength();
  // For cues 5..10 and 20..20 the span is 0..20: the first is removed, the second has moved to
  // 0..0 and goes back to 20..20 here.
  while (GetSize() > 0) {
    CMCue* c = GetAt(0);
    MoveTo(c, c->GetStart() + len, c->GetEnd() + len);
    m_undoCopies.Add(c);
    RemoveAt(0);
  }
}

void CMCueList::Undo() {
  if (m_lastOperation.IsEmpty()) return;
  CString operation = m_lastOperation;
  std::vector<std::unique_ptr<CMCue>> taken;
  // The calls replayed below free m_undoCopies, so the record is moved out first.
  if (operation != "change") {
    for (int i = 0; i < m_undoCopies.GetSize(); ++i) taken.emplace_back(static_cast<CMCue*>(m_undoCopies.GetAt(i)));
    m_undoCopies.RemoveAll();
  }
  if (operation == "insert") {
    for (const auto& c : taken) Delete(CopyOf(*c));
  } else if (operation == "delete") {
    for (const auto& c : taken) Insert(CopyOf(*c));
  } else if (operation == "change" && m_undoCopies.GetSize() > 0) {
    // Change can free the undo record while it still reads its argument, hence the copy.
    Change(CopyOf(*static_cast<CMCue*>(m_undoCopies.GetAt(0))));
  }
  // Each replayed call left only its own cue on record. The full set goes back so that the next
  // Undo inverts all of it; Change has already stored the old cue itself.
  if (m_lastOperation != "change") {
    FreeUndoCopies();
    for (auto& c : taken) {
      m_undoCopies.Add(c.get());
      c.release();
    }
  }
}
