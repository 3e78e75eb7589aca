// The message box for tests: every MessageBox is recorded (owner, caption, text, style, answer),
// answered from a script without showing anything, or shown for a modal hook to press its
// buttons; MessageBeep calls are recorded too.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/user/user.h"

namespace kv::test {

struct MessageBoxCall {
  HWND owner = nullptr;
  std::string caption;  // as shown: "Error" for a NULL caption
  std::string text;
  UINT style = 0;
  int answer = 0;
  bool shown = false;  // the real box came up (no scripted answer)
};

// While it lives, records every message box. Answers queued with Answer() are given in order
// without showing a box; when none is queued the default answer is given (AnswerOthers), or,
// without one, the real box is shown for the modal hook to answer.
class MessageBoxScript {
 public:
  MessageBoxScript();
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  MessageBoxScript& Answer(int id);
  void AnswerOthers(int id);  // 0: show them
  const std::vector<MessageBoxCall>& Calls() const { return calls_; }

 private:
  std::deque<int> answers_;
  int others_ = 0;
  std::vector<MessageBoxCall> calls_;
};

// While it lives, records the type of every MessageBeep.
class BeepRecorder {
 public:
  BeepRecorder();
  ~BeepRecorder();
  BeepRecorder(const BeepRecorder&) = delete;
  BeepRecorder& operator=(const BeepRecorder&) = delete;
  const std::vector<UINT>& Beeps() const { return beeps_; }

 private:
  std::vector<UINT> beeps_;
};

}  // namespace kv::test
