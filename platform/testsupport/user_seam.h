// The window manager for tests: pumping the queue, the modal and yield hooks, finding windows,
// the caret and cursor as they are, and a message recorder whose log is compared with expected
// sequences as whole tables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/hooks.h"
#include "platform/user/user.h"

namespace kv::test {

// Reads and dispatches (with TranslateMessage) until nothing is left: posted messages, input,
// paints and due timers. Stops after `limit` messages; returns how many were dispatched.
// WM_QUIT is left in the queue.
int PumpMessages(int limit = 10000);

// The hook every modal loop calls once it is up and after each message it dispatches, with the
// loop's window (a dialog, a message box, a tracking loop). Empty function: none.
void SetModalHook(std::function<void(HWND)> hook);
// The hook that Yield (and a waiting GetMessage) calls.
void SetYieldHook(std::function<void()> hook);

// Puts the window manager back as it started when it leaves scope: destroys every window, empties
// the queue, kills the timers, forgets the input state and removes the hooks.
class ScopedWindowManager {
 public:
  ScopedWindowManager();
  ~ScopedWindowManager();
  ScopedWindowManager(const ScopedWindowManager&) = delete;
  ScopedWindowManager& operator=(const ScopedWindowManager&) = delete;
};

// Windows by class name, text or control id, anywhere below `root` (default: all windows), in
// z-order with parents before children; null when none.
HWND FindWindowByClass(const char* className, HWND root = nullptr);
HWND FindWindowByText(const char* text, HWND root = nullptr);
HWND FindWindowById(HWND parent, int id);  // any depth below parent
std::vector<HWND> AllWindows();            // every window but the desktop

// The caret and cursor as the window manager has them.
kv::user::CaretInfo CaretState();
HCURSOR CurrentCursor();
int StockCursorId(HCURSOR cursor);  // 32512 for IDC_ARROW ..., 0 for others

// -- message recorder ---------------------------------------------------------------------------

struct RecordedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Flags of an expected message.
enum : unsigned {
  kOptional = 1,  // may be missing
  kWParam = 2,    // wParam must match
  kLParam = 4,    // lParam must match
};

struct ExpectedMessage {
  UINT message;
  unsigned flags = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  const char* window = nullptr;  // a name given to MessageLog::Name; null: any window
};

// The messages recorder windows received, in order. Messages in the ignore set are not kept
// (by default WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH, WM_NCMOUSEMOVE and
// WM_ENTERIDLE, which the platform sends freely).
class MessageLog {
 public:
  MessageLog();
  void Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Clear() { messages_.clear(); }
  const std::vector<RecordedMessage>& Messages() const { return messages_; }
  void Ignore(UINT message);
  void Keep(UINT message);  // records a message of the default ignore set after all
  void Name(HWND hwnd, const std::string& name);
  std::string NameOf(HWND hwnd) const;
  // Empty when the log matches `expected` as a whole, else the first difference and both
  // sequences, for a test failure message.
  std::string Compare(const std::vector<ExpectedMessage>& expected) const;

 private:
  std::vector<RecordedMessage> messages_;
  std::vector<UINT> ignored_;
  std::vector<std::pair<HWND, std::string>> names_;
};

// "WM_PAINT" or "0x0401".
std::string MessageName(UINT message);

// A window class whose procedure records every message into a log and then calls the window's
// handler, if the test set one and it answers, else DefWindowProc. Registered once per process.
// Class styles: CS_DBLCLKS; background COLOR_WINDOW + 1; arrow cursor.
using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
extern const char* const kRecorderClass;  // "KvRecorder"
void RegisterRecorderClass();
// Makes a recorder window that logs into `log` (which must outlive it) under `name`.
HWND CreateRecorder(MessageLog* log, const std::string& name, DWORD style, int x, int y, int cx, int cy,
                    HWND parent = nullptr, int id = 0, DWORD exStyle = 0, MessageHandler handler = nullptr);
// Replaces the handler of a recorder window.
void SetRecorderHandler(HWND hwnd, MessageHandler handler);

}  // namespace kv::test
