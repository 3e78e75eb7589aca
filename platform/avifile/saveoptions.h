// The save-options dialog that AVISaveOptions shows when no test answer is set.
#pragma once

#include "platform/avifile/avifile.h"

namespace kv::avifile {

// Shows the dialog over the streams and their options (nStreams > 0, every record present); OK
// writes the choices into the records and answers TRUE, Cancel leaves them and answers FALSE.
BOOL SaveOptionsDialog(HWND hwnd, UINT uiFlags, int nStreams, PAVISTREAM* ppavi, LPAVICOMPRESSOPTIONS* plpOptions);

}  // namespace kv::avifile
