// CMTempFileSet: the temporary files of one save, in the target's own folder, so that only a
// complete save replaces the target and the replacement is one atomic rename.
//
// A save writes "~KVnn_000" plus the target's extension (nn: two digits that identify the set). A
// handler that writes one file per frame numbers its pieces from that name, "~KVnn_001",
// "~KVnn_002", ..., "~KVnn_1000" and on; the separator keeps the piece numbers apart from the set's
// digits, so the pieces of a long save never take another set's names. Commit renames the one
// result over the target, or the pieces in piece-number order onto numbered names made from the
// target ("%s%3.3d", numbers past 999 in full). Each file takes the permission
// bits of the file it replaces (those the umask gives for a new one) and reaches the disk before
// its rename.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/kernel/windef.h"
#include "platform/mfc/afx.h"

class CMTempFileSet : public CObject {
 public:
  CMTempFileSet();
  ~CMTempFileSet() override;

  // Splits the target, chooses the first free pair of digits and creates the temporary file
  // exclusively (mode 0600); returns its full path and the set becomes active. "" when no file
  // could be made (no free digits, the folder cannot be written).
  CString Begin(LPCSTR lpszTarget);
  // After a complete save: renames the result over the target, or the pieces onto numbered names.
  // FALSE when inactive or when a rename failed; a failed commit leaves the set active, so what
  // is left of it is still removed by Discard or the destructor.
  BOOL Commit();
  // Removes every file of the set; FALSE when inactive or when none was found.
  BOOL Discard();
  // Starts writing to the disk what the save has written to the temporary file since the last
  // call, without waiting for it, so that the flush before the rename has little left to do.
  void WriteBehind();

  // The path to open the saved clip from (the target, or the first numbered piece).
  const CString& GetFinalPath() const { return m_strFinalPath; }
  BOOL IsActive() const { return m_bActive; }

 protected:
  // Moves the temporary file onto the target in one rename, after giving it the target's
  // permission bits and flushing it to the disk.
  static BOOL ReplaceTarget(const std::string& strTarget, const std::string& strTemp);
  // Moves the pieces (in piece-number order) onto the numbered names.
  BOOL RenamePieces(const std::vector<std::string>& pieces);
  // The names of this set's files in the folder, in piece-number order.
  std::vector<std::string> FindPieces() const;
  std::string FolderPath(const std::string& strName) const { return m_strDir + strName; }

  std::string m_strDrive;     // always empty here
  std::string m_strDir;       // the target's folder, with its trailing '/', or empty
  std::string m_strExt;       // the target's extension with its dot, or empty
  std::string m_strFName;     // the target's file name without extension
  std::string m_strTempName;  // "~KVnn_000"
  CString m_strFinalPath;
  WORD m_bActive = FALSE;
  int m_nSet = -1;             // the set's digits
  off_t m_nWrittenBehind = 0;  // how much of the temporary file WriteBehind has handed to the disk
};
