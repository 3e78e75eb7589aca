// REELKIT's string table.
#pragma once

#define IDS_STREAMNAME 100  // "Adobe Film Strip: %s"
#define IDS_FILETYPE 101    // "Adobe Film Strip"
