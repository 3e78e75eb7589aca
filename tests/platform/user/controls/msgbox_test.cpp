// MessageBox: answers from the seam without a box, the real box pressed by the modal hook, its
// buttons, default button, Escape, modality and the beep.
#include <algorithm>

#include "platform/testsupport/msgbox_seam.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace kv::test {
namespace {

// Runs MessageBox along two paths. With answers queued in a MessageBoxScript the call returns at
// once and is only recorded; otherwise a real box comes up, and the modal hook inspects it and
// presses or ends it from inside the call. The owner window made by the fixture shows whether a
// box disables its owner and enables it again. The hooks write into locals of the test, so each is
// cleared before those locals go out of scope.
class MessageBoxes : public ControlTest {
 protected:
  MessageBoxes() {
    owner = CreateRecorder(&log, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
    PumpMessages();
  }
  HWND owner = nullptr;
};

TEST_F(MessageBoxes, TheSeamRecordsAndAnswersWithoutABox) {
  MessageBoxScript script;
  // Answers are used in the order queued, whatever buttons the box has: the second call asks for
  // OK alone and still gets IDCANCEL.
  script.Answer(IDNO).Answer(IDCANCEL);
  int hooked = 0;
  SetModalHook([&](HWND) { ++hooked; });
  EXPECT_EQ(MessageBox(owner, "Save changes to clip.avi?", "KV", MB_YESNOCANCEL | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Number too large!", nullptr, MB_OK), IDCANCEL);
  SetModalHook(nullptr);
  EXPECT_EQ(hooked, 0);  // no box came up
  ASSERT_EQ(script.Calls().size(), 2u);
  const MessageBoxCall& a = script.Calls()[0];
  EXPECT_EQ(a.owner, owner);
  EXPECT_EQ(a.caption, "KV");
  EXPECT_EQ(a.text, "Save changes to clip.avi?");
  EXPECT_EQ(a.style, (UINT)(MB_YESNOCANCEL | MB_ICONEXCLAMATION));
  EXPECT_EQ(a.answer, IDNO);
  EXPECT_FALSE(a.shown);
  // The second call passed a null caption, so the record holds the default title.
  EXPECT_EQ(script.Calls()[1].caption, "Error");
  // The two queued answers are used up by now, and this one serves the calls beyond them.
  script.AnswerOthers(IDOK);
  EXPECT_EQ(MessageBox(owner, "again", "KV", MB_OK), IDOK);
}

TEST_F(MessageBoxes, TheRealBoxIsPressedByTheModalHook) {
  struct Case {
    const char* what;
    UINT style;
    std::vector<int> buttons;
    int defaultId;
  };
  const std::vector<Case> cases = {
      {"OK", MB_OK, {IDOK}, IDOK},
      {"OK, Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
      {"Abort, Retry, Ignore", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
      {"Yes, No, Cancel", MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {"Yes, No", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
      {"Retry, Cancel", MB_RETRYCANCEL | MB_ICONSTOP, {IDRETRY, IDCANCEL}, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no answers queued the script lets the real box come up and still records the call.
    MessageBoxScript script;
    std::vector<int> found;
    int def = 0, focus = 0;
    bool ownerEnabled = true;
    SetModalHook([&](HWND box) {
      if (!IsWindowVisible(box)) return;
      // The hook can run more than once for a box, and starting afresh keeps an id from being
      // listed twice.
      found.clear();
      // IDOK to IDNO are 1 to 7, which takes in the ids of all the button sets above.
      for (int id = IDOK; id <= IDNO; ++id)
        if (GetDlgItem(box, id)) found.push_back(id);
      def = LOWORD(SendMessage(box, DM_GETDEFID, 0, 0));
      focus = GetDlgCtrlID(GetFocus());
      ownerEnabled = IsWindowEnabled(owner);
      EndDialog(box, c.buttons.back());
    });
    EXPECT_EQ(MessageBox(owner, "The text", "Caption", c.style), c.buttons.back());
    SetModalHook(nullptr);
    // The hook finds ids in ascending order, but a row lists them as the box names them: Yes, No,
    // Cancel is 6, 7, 2 and sorts to 2, 6, 7.
    std::vector<int> want = c.buttons;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want);
    EXPECT_EQ(def, c.defaultId);
    EXPECT_EQ(focus, c.defaultId);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    ASSERT_EQ(script.Calls().size(), 1u);
    EXPECT_TRUE(script.Calls()[0].shown);
    EXPECT_EQ(script.Calls()[0].answer, c.buttons.back());
  }
}

TEST_F(MessageBoxes, ClicksAndKeysAnswerAShownBox) {
  {
    ModalScript script({ClickStep("Question", IDNO)});
    EXPECT_EQ(MessageBox(owner, "Delete the file?", "Question", MB_YESNO), IDNO);
  }
  struct Case {
    UINT style;
    std::vector<int> keys;
    int answer;
  };
  // Escape is Cancel where there is one, OK for a box with OK alone, and nothing otherwise.
  const std::vector<Case> cases = {
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    bool pressed = false;
    SetModalHook([&](HWND box) {
      // The keys go in once, on the first turn with the box visible; later turns must not press
      // them again.
      if (pressed || !IsWindowVisible(box)) return;
      pressed = true;
      // In the Yes, No row Escape leaves the box up, so the Return after it answers IDYES. In the
      // last row Tab moves from OK to Cancel before Return presses it.
      for (int vk : c.keys) PressKey(vk);
    });
    EXPECT_EQ(MessageBox(owner, "text", "Keys", c.style), c.answer);
    SetModalHook(nullptr);
  }
}

TEST_F(MessageBoxes, TaskModalBoxesDisableEveryOtherWindowAndBeep) {
  HWND other = CreateRecorder(&log, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100);
  BeepRecorder beeps;
  bool otherEnabled = true, boxHasIcon = false;
  SetModalHook([&](HWND box) {
    otherEnabled = IsWindowEnabled(other);
    boxHasIcon = FindWindowByClass("STATIC", box) && SendMessage(GetDlgItem(box, 0xFFF0), STM_GETICON, 0, 0);
    EndDialog(box, IDOK);
  });
  // There is no owner to disable here, so MB_TASKMODAL has to disable the other top-level windows
  // itself and enable them again on return.
  EXPECT_EQ(MessageBox(nullptr, "Stop!", "Task", MB_OK | MB_TASKMODAL | MB_ICONSTOP), IDOK);
  SetModalHook(nullptr);
  EXPECT_FALSE(otherEnabled);
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(boxHasIcon);
  EXPECT_EQ(beeps.Beeps(), std::vector<UINT>{MB_ICONSTOP});
  MessageBeep(0xFFFF);
  EXPECT_EQ(beeps.Beeps().back(), 0xFFFFu);
}

}  // namespace
}  // namespace kv::test
