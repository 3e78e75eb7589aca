// A module of its own (its application object, dialog template and string table), loaded at run
// time: its start-up and exit, and its dialog and message box acting for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/mfc/afxwin.h"
#include "platform/testsupport/debug_seam.h"
#include "platform/testsupport/dialog_seam.h"
#include "platform/testsupport/module_seam.h"
#include "tests/platform/kernel/test_dir.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

namespace fs = std::filesystem;

template <class F>
F Proc(HINSTANCE h, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

// A window of the program: its messages run for the program, whatever module is current around.
class CProgramWnd : public CWnd {
 protected:
  afx_msg LRESULT OnPrompt(WPARAM, LPARAM) { return AfxMessageBox(500); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProgramWnd, CWnd)
ON_MESSAGE(WM_USER + 9, OnPrompt)
END_MESSAGE_MAP()

class ModuleTest : public WindowTest {
 protected:
  ModuleTest() : scope_(dir_.path()) {}
  void Copy(const std::string& module) { fs::copy_file(std::string(KV_TEST_MODULE_DIR) + "/" + module, dir_ / module); }
  kvtest::TestDir dir_;
  kv::test::ScopedProgramDirectory scope_;
  kv::test::DebugOutputRecorder debug_;
};

TEST_F(ModuleTest, ModuleDialogAndMessageBoxActForTheModule) {
  Copy("mfcmod.so");
  HINSTANCE h = LoadLibrary("MFCMOD.DLL");
  ASSERT_GT(reinterpret_cast<uintptr_t>(h), 32u);
  auto inits = Proc<int (*)()>(h, "MfcModInits");
  auto run = Proc<int (*)()>(h, "MfcModRunDialog");
  auto instance = Proc<HINSTANCE (*)()>(h, "MfcModInstance");
  ASSERT_TRUE(inits && run && instance);
  EXPECT_EQ(inits(), 1);  // InitInstance ran as the module loaded
  EXPECT_EQ(instance(), h);

  CProgramWnd program;
  ASSERT_TRUE(program.CreateEx(0, nullptr, "Program", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
  HBRUSH dialogBrush = nullptr;
  kv::test::ModalScript script({[&](HWND dlg) {
    char caption[64] = {};
    ::GetWindowText(dlg, caption, sizeof caption);
    if (std::string(caption) != "Module Dialog") return false;  // the module's own template
    // The module asked for grey dialogs; the program did not.
    HDC dc = ::GetDC(dlg);
    dialogBrush = reinterpret_cast<HBRUSH>(
        ::SendMessage(dlg, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), MAKELPARAM(HandleToWord(dlg), CTLCOLOR_DLG)));
    ::ReleaseDC(dlg, dc);
    // A message box of the program's window meanwhile carries the program's name and string.
    program.SendMessage(WM_USER + 9);
    kv::test::ClickDlgItem(dlg, IDOK);
    return true;
  }});
  EXPECT_EQ(run(), IDOK);
  EXPECT_TRUE(script.Done());

  ASSERT_EQ(boxes_.Calls().size(), 2u);
  EXPECT_EQ(boxes_.Calls()[0].caption, "mfcmod.dll");
  EXPECT_EQ(boxes_.Calls()[0].text, "The module's own prompt");
  EXPECT_EQ(boxes_.Calls()[0].style, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(boxes_.Calls()[1].caption, "Window Tests");
  EXPECT_EQ(boxes_.Calls()[1].text, "The program's own prompt");
  LOGBRUSH lb{};
  ASSERT_TRUE(dialogBrush);
  ASSERT_EQ(::GetObject(dialogBrush, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  CDialog own(220);
  ASSERT_TRUE(own.Create(220));
  HDC dc = ::GetDC(own.m_hWnd);
  auto ownBrush = reinterpret_cast<HBRUSH>(
      own.SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), MAKELPARAM(HandleToWord(own.m_hWnd), CTLCOLOR_DLG)));
  ::ReleaseDC(own.m_hWnd, dc);
  ASSERT_EQ(::GetObject(ownBrush, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_NE(lb.lbColor, RGB(192, 192, 192));
  own.DestroyWindow();
  EXPECT_EQ(AfxGetApp(), &App());  // outside the module's entries the program acts again

  FreeLibrary(h);
  EXPECT_EQ(debug_.All(), "mfcmod.dll exit\n");  // ExitInstance before it unloaded
}

TEST_F(ModuleTest, ModuleMessageBoxShowsItsDialogColours) {
  Copy("mfcmod.so");
  HINSTANCE h = LoadLibrary("MFCMOD.DLL");
  ASSERT_GT(reinterpret_cast<uintptr_t>(h), 32u);
  boxes_.AnswerOthers(0);  // the real box comes up
  COLORREF colour = CLR_INVALID;
  kv::test::ModalScript script({[&](HWND box) {
    char caption[64] = {};
    ::GetWindowText(box, caption, sizeof caption);
    if (std::string(caption) != "mfcmod.dll") return false;
    HDC dc = ::GetDC(box);
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(box, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc), MAKELPARAM(HandleToWord(box), CTLCOLOR_MSGBOX)));
    ::ReleaseDC(box, dc);
    LOGBRUSH lb{};
    if (::GetObject(brush, sizeof lb, &lb) == static_cast<int>(sizeof lb)) colour = lb.lbColor;
    kv::test::ClickDlgItem(box, IDOK);
    return true;
  }});
  EXPECT_EQ(Proc<int (*)()>(h, "MfcModShowBox")(), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(colour, RGB(192, 192, 192));
  FreeLibrary(h);
}

TEST_F(ModuleTest, FailingInitInstanceFailsTheLoad) {
  Copy("mfcfail.so");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(LoadLibrary("MFCFAIL.DLL")), static_cast<uintptr_t>(LOADERR_LOADFAILED));
  EXPECT_EQ(GetModuleHandle("MFCFAIL"), nullptr);
}

}  // namespace
}  // namespace mfctest
