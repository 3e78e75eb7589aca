/*
 * Holds the caller until the user has answered the message.
 */
#include "filterhost/ZunotMessage.h"

#include "platform/mfc/afxwin.h"

void ZunotMessageBox(UINT id) { AfxMessageBox(id, MB_OK | MB_ICONSTOP); }
