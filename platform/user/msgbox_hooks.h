// Internal hooks of the message box and MessageBeep, for the test-support library.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/user/msgbox.h"

namespace kv::user {

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;  // as shown ("Error" for a NULL caption)
  UINT style = 0;
};

struct MessageBoxHooks {
  // Called first: an answer returns at once and no box is shown; nullopt shows the box.
  std::function<std::optional<int>(const MessageBoxRequest&)> answer;
  // Called with the answer a shown box gave.
  std::function<void(const MessageBoxRequest&, int)> answered;
};
void SetMessageBoxHooks(MessageBoxHooks hooks);  // empty functions: none

// Called on every MessageBeep with its type.
void SetBeepObserver(std::function<void(UINT)> observer);

}  // namespace kv::user
