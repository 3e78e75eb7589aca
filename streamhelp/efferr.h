// Result codes shared by SNDWEAVE, the audio effect modules and the main program's effect host.
// Every _STREAM* function, PREPARE and START of a module, and the ASK* dialogs return one of them
// as a 32-bit value; the host shows a code n to the user as 2000 + n.
#pragma once

#define EFFERR_OK 0
#define EFFERR_NOSLIDER 1       // a parameter dialog could not load the slider library
#define EFFERR_BADINDEX 2       // effect index out of range (effect host)
#define EFFERR_NOTLOADED 3      // effect module not loaded (effect host)
#define EFFERR_NOENTRY 4        // an entry point is missing in the effect module (effect host)
#define EFFERR_NOTPCM 5         // the stream's format tag is not PCM
#define EFFERR_READ 6           // a read returned fewer frames than asked
#define EFFERR_WRITE 7          // a write stored fewer frames than asked
#define EFFERR_CANCELLED 8      // the user cancelled
#define EFFERR_NOMEMORY 9       // out of memory, or a work buffer too small for the work
#define EFFERR_CREATESTREAM 10  // AVIFileCreateStream failed
#define EFFERR_STREAMINFO 11    // AVIStreamInfo failed; in PREPARE also a failed format read
#define EFFERR_SETFORMAT 12     // AVIStreamSetFormat failed
#define EFFERR_READFORMAT 13    // AVIStreamReadFormat failed
#define EFFERR_EDITABLE 14      // CreateEditableStream failed
#define EFFERR_CUT 15           // EditStreamCut failed
#define EFFERR_PASTE 16         // EditStreamPaste failed
#define EFFERR_TEMPFILE 17      // the temporary file could not be named or opened
#define EFFERR_LAYOUT 18        // sample layout or channel count not supported
#define EFFERR_ACMSIZE 20       // acmStreamSize failed
#define EFFERR_ACMPREPARE 21    // acmStreamPrepareHeader failed
#define EFFERR_ACMUNPREPARE 22  // acmStreamUnprepareHeader failed
#define EFFERR_ACMOPEN 23       // acmStreamOpen failed
#define EFFERR_ACMCLOSE 24      // acmStreamClose failed
#define EFFERR_NOCLIPBOARD 25   // there is no audio on the clipboard
#define EFFERR_ACMCONVERT 26    // acmStreamConvert failed
#define EFFERR_NOSOURCE 0x4000  // _STREAMCONVERT was called without a source stream
