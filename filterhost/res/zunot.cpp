/*
 * Builds the library's string table, which lets ZunotMessageBox work from an id alone. A new id in
 * ZunotMessage.h needs a row here as well, or it has no text to show.
 */
#include "filterhost/ZunotMessage.h"
#include "platform/kernel/resbuild.h"

KV_RESOURCES(zunot) {
  b.AddStrings({
      {IDS_OUTOFMEMORY, "Out of memory"},
      {IDS_NOPLUGINLOADED, "No Plug-in loaded"},
      {IDS_BADPLUGINADDRESS, "Bad Plug-in address"},
      {IDS_CANNOTLOADPLUGIN, "Cannot load Plug-in"},
      {IDS_CANNOTFINDFILE, "Cannot find the file"},
      {IDS_WRONGIMAGEFORMAT, "Wrong image format (24-bit image required)"},
      {IDS_BADIMAGEPOINTER, "Bad image pointer"},
      {IDS_CANNOTCREATEVIEW, "Cannot create view window"},
      {IDS_NULLMENUHANDLE, "Null menu  handle"},
      {IDS_CANNOTCHANGEDRIVE, "Cannot change to the drive (the drive may not exist)"},
  });
}
