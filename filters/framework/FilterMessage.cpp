/*
 * Shows a text with a stop icon and waits for OK.
 */
#include "filters/framework/FilterMessage.h"

#include "platform/mfc/afxwin.h"

void FilterMessageBox(LPCSTR text) { AfxMessageBox(text, MB_OK | MB_ICONSTOP); }
