// SEQUENCE's string table.
#pragma once

#define IDS_FILETYPE 101  // "Image Sequence Files"
