// Result codes of the clip, its stream objects and the engine's start-up. 0 is success; several
// codes carry a second meaning in a few operations (the second name of a value).
#pragma once

enum CLIPERR {
  CLIPERR_OK = 0,
  CLIPERR_NOSTREAM = 1,      // the stream object holds no open stream; no stream of that type and index
  CLIPERR_BADFORMAT = 2,     // the file's format cannot be read; the stream object already holds a stream
  CLIPERR_NOMEMORY = 3,      // an allocation failed
  CLIPERR_FILEREAD = 4,      // read error; the caller's format buffer is too small
  CLIPERR_FILEOPEN = 5,      // the file cannot be opened
  CLIPERR_CANCELLED = 5,     // the user cancelled a plug-in run, or the run failed
  CLIPERR_NOHANDLER = 6,     // no file handler is registered for the file type
  CLIPERR_SIZEMISMATCH = 6,  // video conversion: the frame sizes differ
  CLIPERR_ALREADYOPEN = 7,   // the clip is already open
  CLIPERR_TEMPFILE = 7,      // video conversion or plug-in run: no temporary file
  CLIPERR_NOTOPEN = 8,       // the clip is not open; snapping to frames failed
  CLIPERR_BADARG = 9,        // a required argument is null; no work buffer for an effect
  CLIPERR_STREAMFAIL = 10,   // a stream operation failed or a range lies outside the stream
  CLIPERR_BADTYPE = 11,      // a stream type other than 'vids' or 'auds'
  CLIPERR_CLOSEFAIL = 12,    // releasing the file left references on it
  CLIPERR_PASTESIZE = 13,    // paste refused: the clipboard video has another frame size
  CLIPERR_PASTETEMP = 14,    // paste refused: no temporary file for converting the clipboard video
  CLIPERR_FAILED = 15,       // general failure
  CLIPERR_EFFECTBASE = 2000  // plus the effect module's or the effect host's code
};
