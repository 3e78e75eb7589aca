// Dialog data exchange: values into the controls and back, the validation failures and their
// messages, the dialog-init data, and a modal dialog driven through the modal hook.
#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/afxwin.h"
#include "platform/testsupport/dialog_seam.h"
#include "tests/platform/mfc/window_fixture.h"

namespace mfctest {
namespace {

class CDataDlg : public CDialog {
 public:
  CDataDlg() : CDialog(200) {}

  int m_int = 7;
  UINT m_uint = 3;
  double m_double = 2.5;
  CString m_text = "hello";
  LONG m_long = -40000;
  float m_float = 0.25f;
  int m_check = 1;
  int m_radio = 2;
  int m_cbIndex = 1;
  CString m_cbString = "Time";
  CString m_lbString = "Two";
  CEdit m_edit;
  int changes = 0;  // EN_CHANGE notifications of 1001 that reached the handler

  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1004, m_edit);
    DDX_Text(pDX, 1001, m_int);
    DDV_MinMaxInt(pDX, m_int, -5, 100);
    DDX_Text(pDX, 1002, m_uint);
    DDV_MinMaxUInt(pDX, m_uint, 1, 10);
    DDX_Text(pDX, 1003, m_double);
    DDV_MinMaxDouble(pDX, m_double, 0.0, 60.0);
    DDX_Text(pDX, 1004, m_text);
    DDV_MaxChars(pDX, m_text, 8);
    DDX_Text(pDX, 1005, m_long);
    DDX_Text(pDX, 1006, m_float);
    DDV_MinMaxFloat(pDX, m_float, 0.0f, 60.0f);
    DDX_Check(pDX, 1010, m_check);
    DDX_Radio(pDX, 1020, m_radio);
    DDX_CBIndex(pDX, 1030, m_cbIndex);
    DDX_CBString(pDX, 1031, m_cbString);
    DDX_LBString(pDX, 1040, m_lbString);
  }

 protected:
  afx_msg void OnIntChanged() { ++changes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDataDlg, CDialog)
ON_EN_CHANGE(1001, OnIntChanged)
END_MESSAGE_MAP()

std::string Text(HWND dlg, int id) { return kv::test::DlgItemText(dlg, id); }

class DataExchangeTest : public WindowTest {};

TEST_F(DataExchangeTest, InitialisationPutsMembersAndInitDataIntoTheControls) {
  CDataDlg dlg;
  ASSERT_TRUE(dlg.Create(200));
  HWND h = dlg.m_hWnd;
  EXPECT_EQ(Text(h, 1001), "7");
  EXPECT_EQ(Text(h, 1002), "3");
  EXPECT_EQ(Text(h, 1003), "2.5");
  EXPECT_EQ(Text(h, 1004), "hello");
  EXPECT_EQ(Text(h, 1005), "-40000");
  EXPECT_EQ(Text(h, 1006), "0.25");
  EXPECT_EQ(dlg.IsDlgButtonChecked(1010), 1u);
  // Radio index 2 is the third radio button: the static inside the group does not count.
  EXPECT_EQ(dlg.GetCheckedRadioButton(1020, 1022), 1022);
  // The combo and list boxes got their items from the init data before the exchange.
  CComboBox* list = static_cast<CComboBox*>(dlg.GetDlgItem(1030));
  ASSERT_TRUE(list->IsKindOf(RUNTIME_CLASS(CComboBox)));
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(Text(h, 1031), "Time");
  CListBox* box = static_cast<CListBox*>(dlg.GetDlgItem(1040));
  EXPECT_EQ(box->GetCount(), 3);
  EXPECT_EQ(box->GetCurSel(), 1);
  // The control member stands for the control; the lockout kept the handler out meanwhile.
  EXPECT_EQ(dlg.m_edit.m_hWnd, ::GetDlgItem(h, 1004));
  EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(h, 1004)), &dlg.m_edit);
  EXPECT_EQ(dlg.changes, 0);
  dlg.SetDlgItemText(1001, "8");  // a change outside the exchange is handled
  EXPECT_EQ(dlg.changes, 1);
  dlg.DestroyWindow();
}

TEST_F(DataExchangeTest, SavingReadsEveryControlBack) {
  CDataDlg dlg;
  ASSERT_TRUE(dlg.Create(200));
  dlg.SetDlgItemText(1001, " 42 ");
  dlg.SetDlgItemText(1002, "10");
  dlg.SetDlgItemText(1003, "1e1");
  dlg.SetDlgItemText(1004, "world");
  dlg.SetDlgItemText(1005, "-2147483648");
  dlg.SetDlgItemText(1006, "59.5");
  dlg.CheckDlgButton(1010, 0);
  dlg.CheckRadioButton(1020, 1022, 1020);
  static_cast<CComboBox*>(dlg.GetDlgItem(1030))->SetCurSel(2);
  dlg.SetDlgItemText(1031, "Anything");
  static_cast<CListBox*>(dlg.GetDlgItem(1040))->SetCurSel(2);
  int changesBefore = dlg.changes;
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.changes, changesBefore);
  EXPECT_EQ(dlg.m_int, 42);
  EXPECT_EQ(dlg.m_uint, 10u);
  EXPECT_DOUBLE_EQ(dlg.m_double, 10.0);
  EXPECT_STREQ(dlg.m_text, "world");
  EXPECT_EQ(dlg.m_long, INT32_MIN);
  EXPECT_FLOAT_EQ(dlg.m_float, 59.5f);
  EXPECT_EQ(dlg.m_check, 0);
  EXPECT_EQ(dlg.m_radio, 0);
  EXPECT_EQ(dlg.m_cbIndex, 2);
  EXPECT_STREQ(dlg.m_cbString, "Anything");
  EXPECT_STREQ(dlg.m_lbString, "Three");
  EXPECT_TRUE(boxes_.Calls().empty());
  // No radio button checked reads as -1.
  for (int id = 1020; id <= 1022; ++id) dlg.CheckDlgButton(id, 0);
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_radio, -1);
  dlg.DestroyWindow();
}

TEST_F(DataExchangeTest, AValueThatDoesNotValidateIsReportedFocusedAndStopsTheExchange) {
  struct Case {
    int id;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {1001, "abc", "Please enter an integer."},
      {1001, "12x", "Please enter an integer."},
      {1001, "", "Please enter an integer."},
      {1001, "101", "Please enter an integer between -5 and 100."},
      {1001, "-6", "Please enter an integer between -5 and 100."},
      {1001, "3000000000", "Please enter an integer."},  // beyond int
      {1002, "-1", "Please enter a positive integer."},
      {1002, "0", "Please enter an integer between 1 and 10."},
      {1003, "60.5", "Please enter a number between 0 and 60."},
      {1003, "nan", "Please enter a number."},
      {1003, "1,5", "Please enter a number."},
      {1004, "123456789", "Please enter no more than 8 characters."},
      {1005, "2147483648", "Please enter an integer."},  // beyond LONG
      {1006, "61", "Please enter a number between 0 and 60."},
      {1006, "1e39", "Please enter a number."},  // beyond float
  };
  for (const Case& c : cases) {
    CDataDlg dlg;
    ASSERT_TRUE(dlg.Create(200));
    dlg.SetDlgItemText(1001, "9");  // a valid value before every failing one
    dlg.SetDlgItemText(c.id, c.text);
    size_t before = boxes_.Calls().size();
    EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.id << " " << c.text;
    ASSERT_EQ(boxes_.Calls().size(), before + 1) << c.id << " " << c.text;
    const kv::test::MessageBoxCall& box = boxes_.Calls().back();
    EXPECT_EQ(box.text, c.message) << c.id << " " << c.text;
    EXPECT_EQ(box.caption, "Window Tests");
    EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The failing control has the focus with its whole text selected.
    HWND ctrl = ::GetDlgItem(dlg.m_hWnd, c.id);
    EXPECT_EQ(::GetFocus(), ctrl) << c.id << " " << c.text;
    DWORD sel = static_cast<DWORD>(::SendMessage(ctrl, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), strlen(c.text));
    // The exchange stopped there: members before it took their values, later ones kept theirs.
    if (c.id > 1001) {
      EXPECT_EQ(dlg.m_int, 9);
    }
    EXPECT_EQ(dlg.m_check, 1);
    dlg.DestroyWindow();
  }
}

TEST_F(DataExchangeTest, ModalDialogEndsWithOkOnlyOnceItsValuesValidate) {
  CDataDlg dlg;
  kv::test::ModalScript script({
      [](HWND h) {
        if (Text(h, 1001) != "7") return false;  // the dialog, initialised
        ::SetDlgItemText(h, 1001, "many");
        kv::test::ClickDlgItem(h, IDOK);
        return true;
      },
      [this](HWND h) {
        if (boxes_.Calls().empty()) return false;  // the complaint came; the dialog is still up
        EXPECT_TRUE(::IsWindowVisible(h));
        ::SetDlgItemText(h, 1001, "12");
        kv::test::ClickDlgItem(h, IDOK);
        return true;
      },
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(dlg.m_int, 12);
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text, "Please enter an integer.");
  EXPECT_EQ(dlg.m_hWnd, nullptr);  // the dialog's window is gone, the object stays
}

TEST_F(DataExchangeTest, CancelKeepsTheMembersAsTheyWere) {
  CDataDlg dlg;
  kv::test::ModalScript script({[](HWND h) {
    if (Text(h, 1001) != "7") return false;
    ::SetDlgItemText(h, 1001, "55");
    kv::test::ClickDlgItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_int, 7);
}

TEST_F(DataExchangeTest, MissingTemplateOrControlFails) {
  CDialog missing(999);
  EXPECT_EQ(missing.DoModal(), -1);
  // A DoDataExchange naming a control the template lacks: reported, and the exchange fails.
  struct CBadDlg : CDialog {
    CBadDlg() : CDialog(220) {}
    int value = 0;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 4242, value); }
  } bad;
  ASSERT_TRUE(bad.Create(220));
  EXPECT_FALSE(bad.UpdateData(TRUE));
  ASSERT_FALSE(boxes_.Calls().empty());
  EXPECT_EQ(boxes_.Calls().back().text, "An unsupported operation was attempted.");
  bad.DestroyWindow();
}

}  // namespace
}  // namespace mfctest
