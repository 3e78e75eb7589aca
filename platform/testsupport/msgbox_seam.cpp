/*
 * Installs hooks that capture `this`, so each object must outlive its hooks and removes them in
 * its destructor.
 */
#include "platform/testsupport/msgbox_seam.h"

#include "platform/user/msgbox_hooks.h"

namespace kv::test {

MessageBoxScript::MessageBoxScript() {
  kv::user::MessageBoxHooks hooks;
  hooks.answer = [this](const kv::user::MessageBoxRequest& r) -> std::optional<int> {
    // A queued answer goes before the default, and a queued 0 shows the real box for that one
    // call. Nothing is recorded when nullopt is returned; the `answered` hook records that call
    // once the box has its answer, so it appears once.
    int answer = others_;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    if (!answer) return std::nullopt;
    calls_.push_back(MessageBoxCall{r.owner, r.caption, r.text, r.style, answer, false});
    return answer;
  };
  hooks.answered = [this](const kv::user::MessageBoxRequest& r, int answer) {
    calls_.push_back(MessageBoxCall{r.owner, r.caption, r.text, r.style, answer, true});
  };
  kv::user::SetMessageBoxHooks(std::move(hooks));
}

MessageBoxScript::~MessageBoxScript() { kv::user::SetMessageBoxHooks({}); }

MessageBoxScript& MessageBoxScript::Answer(int id) {
  answers_.push_back(id);
  return *this;
}

void MessageBoxScript::AnswerOthers(int id) { others_ = id; }

BeepRecorder::BeepRecorder() {
  kv::user::SetBeepObserver([this](UINT type) { beeps_.push_back(type); });
}

BeepRecorder::~BeepRecorder() { kv::user::SetBeepObserver(nullptr); }

}  // namespace kv::test
