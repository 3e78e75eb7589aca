// The application object of the window tests' program.
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(101, OnAll)
ON_COMMAND(102, OnAll)
ON_COMMAND(103, OnAppOnly)
ON_COMMAND(203, OnAppCommand)
ON_COMMAND(301, OnAppCommand)
END_MESSAGE_MAP()

namespace {
CTestApp theApp;
}

CTestApp& App() { return theApp; }

}  // namespace mfctest
